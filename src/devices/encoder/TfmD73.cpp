/*
 * Builds the page of an encoder whose block holds just the channel records, while the ASI number,
 * the null-packet filter and one unit-wide gain go as side values. The constructor hands
 * BuildContent a step that makes the controls first and binds them second, and LoadCaptions goes
 * on only once that step has run.
 */
#include "devices/encoder/TfmD73.h"

#include "devices/encoder/TfmEncoderCh.h"
#include "widgets/NamedWidgets.h"
#include "widgets/TExtrScrollBar.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QLabel>
#include <QTabWidget>

namespace vek {

TfmD73::TfmD73(QWidget* owner)
    : TfmSptsEncoder(owner, TfmD73::kType, kBlockSize, [](QWidget* tab) { return new TfmD73Ch(tab); }, MsgId::Asi)
{
    setObjectName(QStringLiteral("fmD73"));
    BuildContent([this] {
        BuildCommonContent();
        lblAudio_gain = Named(new QLabel, "lblAudio_gain");
        pnlAudio_gain = Named(new QWidget, "pnlAudio_gain");
        scbAudio_gain = Named(new TExtrScrollBar, "scbAudio_gain");
        pnlAudio_gain->setMinimumSize(260, 24);
        scbAudio_gain->SetParent(pnlAudio_gain);
        scbAudio_gain->SetMin(-11);
        scbAudio_gain->SetMax(11);
        // The gain row is added only when the tab's layout is a form: qobject_cast gives null for
        // another kind.
        if (auto* common = qobject_cast<QFormLayout*>(tabCommon->layout()))
            common->addRow(lblAudio_gain, pnlAudio_gain);
        Block().SetFields(ChannelFields());
        Side().SetRows({
            SideBytes(Command(0x04), Command(0x05), {cbAsiNumber}),
            SideBytes(Command(0x06), Command(0x07), {chkFilterNullPkt}),
            SideWords(Command(0x08), Command(0x09), {scbAudio_gain}),
        });
    });
}

// The cast holds because the factory given to the base class makes each page a TfmD73Ch.
TfmD73Ch* TfmD73::ChannelPage(int channel) const { return static_cast<TfmD73Ch*>(Page(channel)); }

void TfmD73::LoadCaptions()
{
    if (AfterContent([this] { LoadCaptions(); }))
        return;
    LoadCommonCaptions();
    lblAudio_gain->setText(QStringLiteral("Audio Gain"));
    pgc->setCurrentWidget(tabCommon);
}

TfmDev* CreateD73Frame(QWidget* owner) { return new TfmD73(owner); }

}  // namespace vek
