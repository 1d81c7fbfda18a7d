/*
 * Ties each first-generation page value to a factory that builds its widget, so code that needs a
 * page can look it up by value without including the concrete page classes.
 */
#include "shell/mainwindow/MainPages.h"

#include "devices/mux/TfmMux_4Out.h"
#include "pages/TfmDs3Page.h"
#include "pages/TfmEncoderPage.h"
#include "pages/TfmEnc4in1Page.h"
#include "devices/mux/TfmEnMulPage.h"
#include "pages/TfmMuxPage.h"
#include "pages/TfmQ2qPage.h"
#include "pages/TfmQpskPage.h"
#include "pages/TfmQamPage.h"
#include "pages/TfmTeleMuxPage.h"
#include "pages/TfmStandAloneScramblerPage.h"

namespace vek {

// The table is built once, on the first call, and no page exists until a row's create runs. Each
// create call makes another page, so a caller wanting a single instance must keep the pointer.
// None, Transmux, E1Adapter and FreqPoint have no row, so a lookup must cope with finding nothing.
const MainPageTable& MainPageRows()
{
    // One row per page: {FirstGenPage::..., [](QWidget* owner) { return new ...(owner); }}.
    static const MainPageTable rows{
        {FirstGenPage::Multiplexer, [](QWidget* owner) { return new TfmMuxPage(owner); }},
        {FirstGenPage::FourOutMux, [](QWidget* owner) { return new TfmMux_4Out(owner); }},
        {FirstGenPage::TeleTextMux, [](QWidget* owner) { return new TfmTeleMuxPage(owner); }},
        {FirstGenPage::QpskToQamAdaptor, [](QWidget* owner) { return new TfmQ2qPage(owner); }},
        {FirstGenPage::Ds3Adaptor, [](QWidget* owner) { return new TfmDs3Page(owner); }},
        {FirstGenPage::SuperEncoder, [](QWidget* owner) { return new TfmEnMulPage(owner); }},
        {FirstGenPage::StandAloneScrambler, [](QWidget* owner) { return new TfmStandAloneScramblerPage(owner); }},
        {FirstGenPage::Qpsk, [](QWidget* owner) { return new TfmQpskPage(owner); }},
        {FirstGenPage::Encoder, [](QWidget* owner) { return new TfmEncoderPage(owner); }},
        {FirstGenPage::Enc4in1, [](QWidget* owner) { return new TfmEnc4in1Page(owner); }},
        {FirstGenPage::QamModulator, [](QWidget* owner) { return new TfmQam(owner); }},
    };
    // The reference stays valid after return because the table is static, and being const it never
    // reallocates, so pointers to rows hold too.
    return rows;
}

}  // namespace vek
