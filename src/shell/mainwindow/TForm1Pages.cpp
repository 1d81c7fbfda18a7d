/*
 * Makes the device pages and puts their frames on the sheets of PageControl1. There are two
 * routes: CreateDevicePages makes the pages of the enabled device types at once and leaves their
 * controls for later, while Page builds a first-generation page when it is first asked for. Page
 * works from the rows chosen by CreateMainPages and keeps its results in pages_, which the
 * remaining page methods read without building anything.
 */
#include "shell/mainwindow/TForm1.h"

#include "core/DeviceTypeNames.h"
#include "core/MessageCatalog.h"
#include "core/Resources.h"
#include "devices/encoder/EncoderRegistrations.h"
#include "devices/modulator/ModulatorRegistrations.h"
#include "devices/mux/MuxRegistrations.h"
#include "frames/DevFrameTable.h"
#include "frames/TfmDev.h"
#include "shell/mainwindow/DevPages.h"
#include "shell/mainwindow/TPageControl.h"

#include "platform/Guard.h"

#include <QLineEdit>
#include <QVBoxLayout>

#include <algorithm>

namespace vek {

namespace {

// Call once per sheet: a widget holds one layout, and Qt refuses a second. The frame may arrive
// with another parent, as the pages from Page do, and belongs to the sheet afterwards.
void PlaceFrame(TTabSheet* page, QWidget* frame)
{
    if (frame->parentWidget() != page)
        frame->setParent(page);
    auto* layout = new QVBoxLayout(page);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(frame);
}

}  // namespace

// For pages whose frame and sheet the window keeps in members: the frame is returned and the sheet
// is written through the reference. Unlike ownPage below, it neither checks that the type is
// enabled, which is left to the caller, nor calls AddDevFrame or AddDevType itself.
TfmDev* TForm1::CreateHeldPage(int enablingCode, int captionResource, DevFrameFactory factory,
                               TTabSheet*& page)
{
    TfmDev* frame = nullptr;
    page = nullptr;
    const TDevPageHost host{PageControl1, &ImageList2};
    CreateDevPage(QString::fromStdString(LoadResText(captionResource)), frame, page, host, factory);
    page->setObjectName(DevPageName(enablingCode));
    return frame;
}

// Needs CreateControls to have run, since the host passed to the page makers points at
// PageControl1 and ImageList2.
void TForm1::CreateDevicePages()
{
    const TDevPageHost host{PageControl1, &ImageList2};
    // Every page is made now; a frame's many controls wait until it is opened.
    const DeferContent deferControls;

    // Shown for a first-generation kind whose own page is not in this build.
    tabPlaceholder = PageControl1->AddPage("tabPlaceholder", QString());
    CreateMainPages();

    // The analog modulator talks to its serial port and keeps its limits at
    // close; it is told no address until a device is selected.
    if (IsDevTypeEnabled(10)) {
        TTabSheet* page = PageControl1->AddPage(DevPageName(10), QString::fromStdString(LoadResText(112)));
        TfmDev* frame = CreateAnalogModulatorFrame(page);
        PlaceFrame(page, frame);
        frame->LoadCaptions();
        frame->SetMainInterface(this);
        AddDevFrame(frame, 10);
        StartUpFrames.push_back(frame);
        // Published last, once the frame is set up, because CheckAnalogModulator reads this
        // pointer on the monitor thread. Until then, or with type 10 disabled, that check finds no
        // frame and answers false.
        analogModulatorFrame_ = frame;
    }

    // Two codes are in play: enablingCode decides whether the page exists and names its sheet,
    // while BuiltinFrameCode turns it into the code under which frame and caption are registered.
    // A disabled type leaves no page and no registration.
    const auto ownPage = [&](int enablingCode, const QString& caption, const DevFrameFactory& factory) {
        if (!IsDevTypeEnabled(enablingCode))
            return;
        TfmDev* frame = nullptr;
        TTabSheet* page = nullptr;
        CreateDevPage(caption, frame, page, host, factory);
        page->setObjectName(DevPageName(enablingCode));
        const int frameCode = BuiltinFrameCode(enablingCode);
        AddDevFrame(frame, frameCode);
        AddDevType(caption.toStdString(), frameCode);
    };
    const auto resText = [](int id) { return QString::fromStdString(LoadResText(id)); };

    ownPage(14, resText(116), CreateTsOverIpFrame);
    // With the type disabled, fmE1Adapter and tabE1Adapter are not assigned here; the same goes
    // for the pair below.
    if (IsDevTypeEnabled(17))
        fmE1Adapter = CreateHeldPage(17, 119, CreateE1AdapterFrame, tabE1Adapter);
    if (IsDevTypeEnabled(16))
        fmQpskToTransMux = CreateHeldPage(16, 118, CreateQpskToTransMuxFrame, tabQpskToTransMux);
    ownPage(83, resText(120), CreateDvbTEuroFrame);
    ownPage(84, resText(121), CreateDvbTChinaFrame);
    ownPage(85, resText(122), CreateSfnAdapterFrame);
    ownPage(21, QString::fromStdString(Msg(MsgId::IpEncoder)), CreateIpEncoderFrame);

    CreateBuiltinDevPage(host, 87, QString::fromStdString(Msg(MsgId::New4in1Encoder)),
                         CreateNew4In1EncoderFrame);
    CreateBuiltinDevPage(host, 23, "DS3 QAM Modulator", CreateDs3QamModulatorFrame);
    CreateBuiltinDevPage(host, 89, "Ip Decoder", CreateIpDecoderFrame);
    CreateBuiltinDevPage(host, 96, "12 In 2 Out IP Multiplexer", CreateMul12In2OutFrame);
    CreateBuiltinDevPage(host, 97, "High Definition Encoder", CreateHdEncoderFrame);

    CreateRegisteredDevPages(host);
}

// Makes no page, only picks the table that Page searches. The pointer may lead into env_.Pages, so
// that value must not be replaced or reset while pages can still be requested.
void TForm1::CreateMainPages() { pageRows_ = env_.Pages ? &*env_.Pages : &MainPageRows(); }

// Returns the built page or makes it on first use. The result is null when CreateMainPages has not
// run or the table has no row for the kind, so callers must check it.
TMainPage* TForm1::Page(FirstGenPage page)
{
    if (TMainPage* built = BuiltPage(page))
        return built;
    if (!pageRows_)
        return nullptr;
    const auto row = std::find_if(pageRows_->begin(), pageRows_->end(),
                                  [page](const MainPageRow& r) { return r.page == page; });
    if (row == pageRows_->end())
        return nullptr;
    TMainPage* made = row->create(this);
    TTabSheet* sheet = PageControl1->AddPage(made->SheetName(), QString());
    PlaceFrame(sheet, made);
    made->SetHost(this);
    // From here on BuiltPage finds the page, and another call of Page returns this object instead
    // of adding a second sheet.
    pages_[page] = made;
    pageSheets_[page] = sheet;
    // The multiplexer page's timeout edit is this window's setting.
    if (auto* timeout = made->findChild<QLineEdit*>(QStringLiteral("edtOut2MuxTimeout")))
        ConnectGuarded(timeout, &QLineEdit::textEdited, this, &TForm1::edtOut2MuxTimeoutChange);
    // A page built after the captions were loaded has missed that pass, so it loads its own now.
    if (pageCaptionsLoaded_)
        made->LoadCaptions();
    return made;
}

// Gives null for a page that was not requested yet, which lets callers such as FrameNotice skip it
// without building it.
TMainPage* TForm1::BuiltPage(FirstGenPage page) const
{
    const auto found = pages_.find(page);
    return found == pages_.end() ? nullptr : found->second;
}

// With Enc4in1, TeleTextMux and Qpsk built, the result is Qpsk, TeleTextMux, Enc4in1: the named
// kinds come first, unbuilt ones are left out, and the rest follow in the order of pages_. The
// search in ordered keeps a page from being listed twice.
std::vector<TMainPage*> TForm1::PagesInCaptionOrder() const
{
    // The QPSK and QAM frames, then the teletext page (its port lists and
    // backup programs), then the rest.
    std::vector<TMainPage*> ordered;
    for (FirstGenPage first : {FirstGenPage::Qpsk, FirstGenPage::QamModulator, FirstGenPage::TeleTextMux})
        if (TMainPage* page = BuiltPage(first))
            ordered.push_back(page);
    for (const auto& [kind, page] : pages_)
        if (std::find(ordered.begin(), ordered.end(), page) == ordered.end())
            ordered.push_back(page);
    return ordered;
}

// Walks pages_ rather than calling Page, so stopping does not build pages that were never opened.
void TForm1::StopPageWorkers()
{
    for (const auto& [kind, page] : pages_)
        page->StopWorkers();
}

// Relies on tabFreqPoint, the sheet CreateControls adds with its tab hidden.
void TForm1::ShowFreqPointPage() { PageControl1->SetActivePage(tabFreqPoint); }

}  // namespace vek
