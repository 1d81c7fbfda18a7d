#include "devices/mux/TfmD89Mul.h"

#include "core/DeviceLink.h"
#include "core/IsdbProgramTlv.h"
#include "core/MessageCatalog.h"
#include "frames/UnitAddress.h"
#include "platform/DialogGate.h"
#include "platform/Guard.h"
#include "platform/QtText.h"
#include "widgets/NamedWidgets.h"
#include "widgets/ProgramDisplay.h"
#include "widgets/ProgramInfo.h"
#include "widgets/TreeHelpers.h"

#include <QApplication>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <array>
#include <cstring>

namespace vek {

namespace {

constexpr std::uint8_t kMulType = 0x89;
constexpr int kMulOwnedRecordRole = Qt::UserRole + 7;
constexpr int kMulChannelImage = 3;
constexpr int kMulPlacedImage = 4;
constexpr int kMulFreeImage = 6;
constexpr std::size_t kMulReplyBuffer = 1024;
constexpr std::size_t kMulEcho = 7;  // the longest request head echoed
const char* const kMulLayerNames[TfmD89Mul::kLayers] = {"Layer A", "Layer B", "Layer C"};

QString MulTrimmedName(const IsdbProgramRecord& r)
{
    return QString::fromLatin1(r.name, int(strnlen(r.name, sizeof r.name))).trimmed();
}

QTreeWidgetItem* AddMulProgram(QTreeWidgetItem* parent, int image, const IsdbProgramRecord& r, const QString& text)
{
    ProgramRecord shown{};
    ConvertProgramRecord(shown, r);
    QTreeWidgetItem* node = AddProgramSubtree(parent, image, shown, text, int(r.index) + 1);
    SetNodeValue(node, int(r.index));
    return node;
}

}  // namespace

TfmD89Mul::TfmD89Mul(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("fmD89Mul"));
    tvInputProgram = NewNamed<QTreeWidget>(this, "tvInputProgram");
    tvOut1Program = NewNamed<QTreeWidget>(this, "tvOut1Program");
    tvOut2Program = NewNamed<QTreeWidget>(this, "tvOut2Program");
    for (QTreeWidget* tree : {tvInputProgram, tvOut1Program, tvOut2Program})
        tree->setHeaderHidden(true);
    btnParseIn = NamedButton(this, "btnParseIn", "Parse In");
    btnRefreshInput = NamedButton(this, "btnRefreshInput", "Refresh Input");
    btnRefreshOut = NamedButton(this, "btnRefreshOut", "Refresh Output");
    btnToA = NamedButton(this, "btnToA", "->A");
    btnToB = NamedButton(this, "btnToB", "->B");
    btnToC = NamedButton(this, "btnToC", "->C");
    btnUnSelect = NamedButton(this, "btnUnSelect", "<-");
    btnModifPrg = NamedButton(this, "btnModifPrg", "Modify Program");
    edtTimeout = NewNamed<QLineEdit>(this, "edtTimeout");
    edtTimeout->setText(QStringLiteral("60"));

    auto* middle = new QVBoxLayout;
    middle->addStretch(1);
    for (QPushButton* b : {btnToA, btnToB, btnToC, btnUnSelect})
        middle->addWidget(b);
    middle->addStretch(1);
    auto* outputs = new QVBoxLayout;
    outputs->addWidget(tvOut1Program, 1);
    outputs->addWidget(tvOut2Program, 1);
    auto* trees = new QHBoxLayout;
    trees->addWidget(tvInputProgram, 1);
    trees->addLayout(middle);
    trees->addLayout(outputs, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(btnParseIn);
    buttons->addWidget(btnRefreshInput);
    buttons->addWidget(new QLabel(QStringLiteral("Timeout")));
    buttons->addWidget(edtTimeout);
    buttons->addWidget(new QLabel(QStringLiteral("sec")));
    buttons->addStretch(1);
    buttons->addWidget(btnModifPrg);
    buttons->addWidget(btnRefreshOut);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(trees, 1);
    layout->addLayout(buttons);

    ConnectGuarded(btnParseIn, &QPushButton::clicked, this, &TfmD89Mul::btnParseInClick);
    ConnectGuarded(btnRefreshInput, &QPushButton::clicked, this, &TfmD89Mul::btnRefreshInputClick);
    ConnectGuarded(btnToA, &QPushButton::clicked, this, [this] { btnToAClick(0); });
    ConnectGuarded(btnToB, &QPushButton::clicked, this, [this] { btnToAClick(1); });
    ConnectGuarded(btnToC, &QPushButton::clicked, this, [this] { btnToAClick(2); });
    ConnectGuarded(btnRefreshOut, &QPushButton::clicked, this, &TfmD89Mul::btnRefreshOutClick);
    ConnectGuarded(btnUnSelect, &QPushButton::clicked, this, &TfmD89Mul::btnUnSelectClick);
    ConnectGuarded(btnModifPrg, &QPushButton::clicked, this, &TfmD89Mul::btnModifPrgClick);
    for (int o = 0; o < kOutputs; ++o)
        connect(OutputTree(o), &QTreeWidget::currentItemChanged, this, [this, o] { pickedOutput_ = o; });
}

void TfmD89Mul::LoadCaptions()
{
    tvInputProgram->clear();
    auto* root = new QTreeWidgetItem(tvInputProgram, {QStringLiteral("Input Program Information")});
    for (int n = 1; n <= kInputs; ++n)
        AddTreeNode(QStringLiteral("CH%1").arg(n, 2, 10, QLatin1Char('0')), root, kMulChannelImage, n);
    root->setExpanded(true);
}

QString TfmD89Mul::InputProgramText(const IsdbProgramRecord& r)
{
    QString layers;
    if (r.outputSelection & 1)
        layers += QStringLiteral("A,");
    if (r.outputSelection & 2)
        layers += QStringLiteral("B,");
    if (r.outputSelection & 4)
        layers += QStringLiteral("C");
    if (layers.endsWith(QLatin1Char(',')))
        layers.chop(1);
    if (layers.isEmpty())
        return MulTrimmedName(r);
    return MulTrimmedName(r) + QStringLiteral("->") + (r.scrambled == 0 ? QStringLiteral("1 ") : QStringLiteral("2 ")) +
           layers;
}

std::optional<IsdbProgramRecord> TfmD89Mul::OwnedRecord(const QTreeWidgetItem* node)
{
    const QByteArray bytes = node ? node->data(0, kMulOwnedRecordRole).toByteArray() : QByteArray();
    if (bytes.size() != int(sizeof(IsdbProgramRecord)))
        return std::nullopt;
    IsdbProgramRecord r;
    std::memcpy(&r, bytes.constData(), sizeof r);
    return r;
}

int TfmD89Mul::InputTimeoutMs() const
{
    bool ok = false;
    const int seconds = edtTimeout->text().trimmed().toInt(&ok);
    return ok && seconds > 0 ? seconds * 1000 : 60000;
}

bool TfmD89Mul::Send(const std::vector<std::uint8_t>& request, int timeoutMs) const
{
    if (!owner_)
        return false;
    std::array<std::uint8_t, kMulReplyBuffer> reply{};
    const int n = UdpRequestBuf(owner_->GetIp(), owner_->GetPort(), request.data(), int(request.size()), reply.data(),
                                int(reply.size()), timeoutMs);
    return EchoMatches(reply.data(), n, request.data(), int(std::min(request.size(), kMulEcho)));
}

TfmD89Mul::ProgramList TfmD89Mul::ReadPrograms(std::vector<std::uint8_t> head, int timeoutMs) const
{
    ProgramList list;
    if (!owner_)
        return {{}, false};
    const std::size_t countAt = head.size() + 1;
    head.push_back(0);
    std::size_t count = 1;
    for (std::size_t i = 0; i < count && i < kMaxPrograms; ++i) {
        head.back() = static_cast<std::uint8_t>(i);
        std::array<std::uint8_t, kMulReplyBuffer> reply{};
        const int n = UdpRequestBuf(owner_->GetIp(), owner_->GetPort(), head.data(), int(head.size()), reply.data(),
                                    int(reply.size()), timeoutMs);
        if (n <= 0 || !EchoMatches(reply.data(), n, head.data(), int(head.size()))) {
            list.answered = false;
            break;
        }
        if (std::size_t(n) <= countAt)
            break;  // no program at this position: the list ends
        count = reply[countAt];
        const auto program = DecodeIsdbProgramTlv(ReplyBytes(reply.data(), std::size_t(n)).subspan(countAt + 1));
        if (!program) {
            list.answered = false;
            break;
        }
        list.programs.push_back(program->record);
        list.programs.back().index = std::uint32_t(i);
    }
    return list;
}

void TfmD89Mul::btnParseInClick()
{
    const int channel = ChannelOfNode(tvInputProgram->currentItem());
    if (channel < 1)
        return;
    // The status byte behind the echo says nothing the next refresh does not.
    Send({0x47, kMulType, 0x03, std::uint8_t(channel - 1)}, InputTimeoutMs());
}

void TfmD89Mul::btnRefreshInputClick()
{
    QTreeWidgetItem* channel = ChannelNodeOf(tvInputProgram->currentItem());
    if (channel)
        RefreshInput(channel);
}

void TfmD89Mul::RefreshInput(QTreeWidgetItem* channel)
{
    const int n = ChannelNumberOf(channel);
    const int selected = std::max(0, AbsoluteIndexOf(tvInputProgram, tvInputProgram->currentItem()));
    qDeleteAll(channel->takeChildren());
    const ProgramList list = ReadPrograms({0x47, kMulType, 0x04, std::uint8_t(n - 1)}, InputTimeoutMs());
    for (IsdbProgramRecord record : list.programs) {
        record.channel = std::uint32_t(n);
        AddMulProgram(channel, record.outputSelection != 0 ? kMulPlacedImage : kMulFreeImage, record,
                      InputProgramText(record));
    }
    channel->setText(0, QStringLiteral("CH%1 Program Count%2").arg(n, 2, 10, QLatin1Char('0')).arg(list.programs.size()));
    channel->setExpanded(true);
    SelectAbsolute(tvInputProgram, selected);
    if (!list.answered)
        ShowMessage(QtText(Msg(MsgId::GettingFailure)), this);
}

void TfmD89Mul::btnToAClick(int layer)
{
    QTreeWidgetItem* program = tvInputProgram->currentItem();
    if (!IsProgramNode(program))
        return;
    QTreeWidgetItem* channel = program->parent();
    const int position = SiblingIndex(program);
    Send({0x47, kMulType, 0x07, std::uint8_t(ChannelNumberOf(channel) - 1), std::uint8_t(position), 0x01,
          std::uint8_t(layer)},
         InputTimeoutMs());
    RefreshInput(channel);
    btnRefreshOutClick();
    // Repeated clicks place consecutive programs.
    if (position + 1 < channel->childCount())
        tvInputProgram->setCurrentItem(channel->child(position + 1));
}

void TfmD89Mul::btnRefreshOutClick()
{
    for (int o = 0; o < kOutputs; ++o)
        if (!RefreshOutput(o)) {
            ShowMessage(QtText(Msg(MsgId::GettingFailure)), this);
            return;
        }
}

bool TfmD89Mul::RefreshOutput(int o)
{
    QTreeWidget* tree = OutputTree(o);
    // The operator's place: layer, group and program position.
    std::optional<std::array<int, 3>> place;
    if (QTreeWidgetItem* node = tree->currentItem(); NodeLevel(node) == 3)
        place = std::array<int, 3>{SiblingIndex(node->parent()->parent()), SiblingIndex(node->parent()),
                                   SiblingIndex(node)};
    const int picked = pickedOutput_;
    tree->clear();
    auto* root = new QTreeWidgetItem(tree, {QStringLiteral("Output Program Information")});
    bool answered = true;
    for (int layer = 0; layer < kLayers && answered; ++layer) {
        QTreeWidgetItem* layerNode = AddTreeNode(QString::fromLatin1(kMulLayerNames[layer]), root, kMulChannelImage, layer);
        for (int n = 1; n <= kInputs && answered; ++n) {
            QTreeWidgetItem* group = AddTreeNode(QStringLiteral("CH%1").arg(n), layerNode, kMulChannelImage, n);
            const ProgramList list = ReadPrograms(
                {0x47, kMulType, 0x05, std::uint8_t(layer), std::uint8_t(n - 1), std::uint8_t(o)}, outputTimeoutMs);
            for (IsdbProgramRecord record : list.programs) {
                record.channel = std::uint32_t(n);
                QTreeWidgetItem* node = AddMulProgram(group, 0, record, MulTrimmedName(record));
                node->setData(0, kMulOwnedRecordRole,
                              QByteArray(reinterpret_cast<const char*>(&record), int(sizeof record)));
            }
            group->setText(0, QStringLiteral("CH%1 Program Count%2").arg(n).arg(list.programs.size()));
            answered = list.answered;
        }
        layerNode->setExpanded(true);
    }
    root->setExpanded(true);
    if (place) {
        QTreeWidgetItem* layerNode = root->child((*place)[0]);
        QTreeWidgetItem* group = layerNode ? layerNode->child((*place)[1]) : nullptr;
        if (group && group->childCount() > 0) {
            group->setExpanded(true);
            tree->setCurrentItem(group->child(std::min((*place)[2], group->childCount() - 1)));
        }
    }
    pickedOutput_ = picked;
    return answered;
}

int TfmD89Mul::PickedOutput() const
{
    for (int o = 0; o < kOutputs; ++o)
        if (QApplication::focusWidget() == OutputTree(o))
            return o;
    return pickedOutput_;
}

void TfmD89Mul::btnUnSelectClick()
{
    const int o = PickedOutput();
    QTreeWidgetItem* node = o >= 0 ? OutputTree(o)->currentItem() : nullptr;
    if (NodeLevel(node) != 3)
        return;
    const int group = SiblingIndex(node->parent());
    Send({0x47, kMulType, 0x08, std::uint8_t(SiblingIndex(node->parent()->parent())), std::uint8_t(group),
          std::uint8_t(o), std::uint8_t(SiblingIndex(node))},
         outputTimeoutMs);
    tvInputProgram->setCurrentItem(GetChannelNode(tvInputProgram, group + 1));
    btnRefreshInputClick();
    btnRefreshOutClick();
}

void TfmD89Mul::btnModifPrgClick()
{
    const int o = PickedOutput();
    QTreeWidgetItem* node = o >= 0 ? OutputTree(o)->currentItem() : nullptr;
    std::optional<IsdbProgramRecord> record = OwnedRecord(node);
    if (NodeLevel(node) != 3 || !record || !ShowProgramInfo2(*record))
        return;
    std::vector<std::uint8_t> request = {0x47, kMulType, 0x06, std::uint8_t(SiblingIndex(node->parent()->parent())),
                                         std::uint8_t(SiblingIndex(node->parent())), std::uint8_t(o),
                                         std::uint8_t(SiblingIndex(node))};
    const std::vector<std::uint8_t> tlv = EncodeIsdbProgramTlv(*record);
    if (tlv.empty())
        return;
    request.insert(request.end(), tlv.begin(), tlv.end());
    if (!Send(request, outputTimeoutMs))
        ShowMessage(QtText(Msg(MsgId::SettingFailure)), this);
    btnRefreshOutClick();
}

}  // namespace vek
