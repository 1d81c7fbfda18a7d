/*
 * Adds two separately exchanged IP output records to the common HD encoder page. Each output has a
 * BlockBinding of its own, which ties the address, port and enable box to a 12-byte record. A
 * successful read keeps that record, and building and sending skip an output that has none. A read
 * must therefore come first, and a new address drops both records again.
 */
#include "devices/encoder/TfmD77.h"

#include "widgets/NamedWidgets.h"
#include "widgets/TIPEdit.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>

namespace vek {

namespace {

BlockExchange D77OutputExchange(int n)
{
    // The wire counts outputs from 1: n = 0 reads with 0x47, 0x77, 0x0A, 0x01 and writes with 0x0B
    // in the third place.
    const auto output = static_cast<std::uint8_t>(n + 1);
    // The reply echoes the 4-byte request, then the record; Set gets no answer worth reading.
    return BlockExchange{.getRequest = {0x47, TfmD77::kType, 0x0A, output},
                         .setHeader = {0x47, TfmD77::kType, 0x0B, output},
                         .blockSize = TfmD77::kOutputSize,
                         .getTimeoutMs = 500,
                         .setTimeoutMs = 500,
                         .setReply = BlockExchange::SetReply::None};
}

}  // namespace

TfmD77::TfmD77(QWidget* owner) : TfmHdEncoder(owner, kType, kBlockSize, "chkNullPktFilter")
{
    setObjectName(QStringLiteral("fmD77"));
    esModeFollowsMode = false;
    modePicksPort = false;
    // The bindings must exist before BuildContent, because BuildContentOf sets fields on them.
    for (int n = 0; n < kOutputs; ++n)
        outputs_[static_cast<std::size_t>(n)] = std::make_unique<BlockBinding>(*this, D77OutputExchange(n));
    BuildContent([this] { BuildContentOf(); });
}

TfmD77::~TfmD77() = default;

void TfmD77::BuildContentOf()
{
    BuildCommonContent();
    static constexpr const char* kPanels[] = {"pnlIp_1", "pnlIp_2"};
    static constexpr const char* kIpLabels[] = {"lblIp_1", "lblIp_2"};
    static constexpr const char* kPorts[] = {"edtPort_1", "edtPort_2"};
    static constexpr const char* kPortLabels[] = {"lblPort_1", "lblPort_2"};
    static constexpr const char* kEnables[] = {"chkEnableOut_1", "chkEnableOut_2"};
    for (std::size_t n = 0; n < kOutputs; ++n) {
        pnlIp[n] = Named(new QWidget, kPanels[n]);
        pnlIp[n]->setMinimumSize(160, 24);
        ipEdit[n] = TIPEdit::CreateIn(pnlIp[n]);
        edtPort[n] = Named(new QLineEdit, kPorts[n]);
        lblPort[n] = Named(new QLabel, kPortLabels[n]);
        chkEnableOut[n] = Named(new QCheckBox, kEnables[n]);
        AddSystemRow(Named(new QLabel(QStringLiteral("IP %1").arg(n + 1)), kIpLabels[n]), pnlIp[n]);
        AddSystemRow(lblPort[n], edtPort[n]);
        // The check box carries its own text, so it takes the label's place and an empty widget
        // fills the control's.
        AddSystemRow(chkEnableOut[n], new QWidget);
        outputs_[n]->SetFields({
            Ipv4(0, ipEdit[n]).Big(),
            Integer(4, 4, edtPort[n]),
            InvertedFlag(8, chkEnableOut[n], 4),
        });
    }

    std::vector<BoundField> fields = CommonFields();
    // These two fields close the block: 104 + 2 = 106, and 106 + 4 = 110, which is kBlockSize.
    fields.push_back(HexNumber(104, 2, edtTrans_stream_id).Unpadded());
    fields.push_back(Bar(106, 4, scbOutput_stream));
    Block().SetFields(std::move(fields));
    SetSideRows({.getOrder = {kGainGet, kFilterGet, kTtlGet}, .setOrder = {0x09, 0x04, 0x06}});
}

void TfmD77::LoadCaptions()
{
    if (AfterContent([this] { LoadCaptions(); }))
        return;
    LoadCommonCaptions(true);
    for (std::size_t n = 0; n < kOutputs; ++n) {
        lblPort[n]->setText(QStringLiteral("Port %1").arg(n + 1));
        chkEnableOut[n]->setText(QStringLiteral("IP Out"));
    }
    chkFilter->setText(QStringLiteral("Null Pkt Filter"));
}

void TfmD77::ReadRecords()
{
    // An output that does not answer keeps what it showed, and Set leaves it out.
    for (auto& output : outputs_)
        if (!output->Get())
            output->DropLastRead();
}

void TfmD77::BuildRecords() const
{
    // The method can be const and still fill the records, since const covers the pointers and not
    // the bindings they own.
    for (const auto& output : outputs_)
        if (output->HasLastRead())
            output->Build(output->LastRead());
}

void TfmD77::WriteRecords()
{
    for (auto& output : outputs_)
        if (output->HasLastRead())
            output->Set();
}

void TfmD77::OnAddressChanged(bool changed)
{
    // Both records go even when changed is false, so nothing is sent to an output until
    // ReadRecords has heard from it again.
    TfmHdEncoder::OnAddressChanged(changed);
    for (auto& output : outputs_)
        output->DropLastRead();
}

TfmDev* CreateD77Frame(QWidget* owner) { return new TfmD77(owner); }

}  // namespace vek
