/*
 * Keeps one unit's program list, the tree that shows it and the layer controls in step. btnParse
 * has the unit parse its input and then clicks btnGetPrgInf; ReadPrograms fetches the list into
 * programs_ and FillTree rebuilds the tree from it. Root nodes carry an index into programs_, so
 * list and tree must be replaced together. A new choice of layers goes out through SendIsdbT, and
 * programs_ takes it over only after the unit's echo. Forget must run when the page turns to
 * another unit, or a click would send an index from the old list.
 */
#include "devices/modulator/IsdbProgramLayerPage.h"

#include "core/DeviceLink.h"
#include "core/MessageCatalog.h"
#include "core/StreamTypeNames.h"
#include "frames/SideValues.h"
#include "platform/CatalogText.h"
#include "platform/DialogGate.h"
#include "platform/Guard.h"
#include "widgets/ItemData.h"
#include "widgets/ListFill.h"
#include "widgets/NamedWidgets.h"
#include "widgets/RadioGroup.h"
#include "widgets/TreeHelpers.h"
#include "widgets/dialogs/DialogParts.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QPushButton>
#include <QSignalBlocker>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <array>
#include <cstdio>

namespace vek {

namespace {

// Set on root nodes alone; SelectedProgram climbs from a child node to its root to find it.
constexpr int kIsdbProgramRole = Qt::UserRole + 7;  // the program's index in the list read

// The format must take exactly one integer. A precision of 4 pads with zeros, so PID 0x1F under
// "0x%4.4X" comes out as 0x001F. snprintf cuts a longer text at 63 characters.
QString IsdbNodeText(const char* format, unsigned value)
{
    char text[64];
    std::snprintf(text, sizeof text, format, value);
    return QString::fromLatin1(text);
}

// StreamTypeName takes one byte, and a cast of 0x0102 would look up 0x02. A type above 0xFF is
// therefore written as its number: 0x0102 gives "Stream Type:type:0x0102".
QString IsdbStreamTypeText(std::uint16_t type)
{
    const std::string name =
        type <= 0xFF ? StreamTypeName(static_cast<std::uint8_t>(type)) : IsdbNodeText("type:0x%4.4X", type).toStdString();
    return QStringLiteral("Stream Type:") + QString::fromStdString(name);
}

// Items get their parent in the constructor, which places them in the tree and makes it their
// owner, so nothing here needs deleting. A stream's PID hangs below the node of its type.
void FillIsdbProgramNode(QTreeWidgetItem* root, const IsdbTProgram& p)
{
    new QTreeWidgetItem(root, QStringList{IsdbNodeText("PRGNUM:%4.4d", p.number)});
    new QTreeWidgetItem(root, QStringList{IsdbNodeText("PMTPID:0x%4.4X", p.pmtPid)});
    new QTreeWidgetItem(root, QStringList{IsdbNodeText("PCRPID:0x%4.4X", p.pcrPid)});
    auto* pids = new QTreeWidgetItem(root, QStringList{QStringLiteral("elementary pids")});
    for (const IsdbTStream& s : p.streams) {
        auto* stream = new QTreeWidgetItem(pids, QStringList{IsdbStreamTypeText(s.type)});
        new QTreeWidgetItem(stream, QStringList{IsdbNodeText("Elem PID:0x%4.4X", s.pid)});
    }
}

}  // namespace

IsdbProgramLayerPage::IsdbProgramLayerPage(const TfmDev& frame)
    : TreeView1(Named(new QTreeWidget, "TreeView1")), btnParse(Named(new QPushButton, "btnParse")),
      btnGetPrgInf(Named(new QPushButton, "btnGetPrgInf")), rgSiTableLayerSelect(Named(new RadioGroup, "rgSiTableLayerSelect")),
      GroupBox1(Named(new QGroupBox, "GroupBox1")), chkbLayerA(Named(new QCheckBox, "chkbLayerA")),
      chkbLayerB(Named(new QCheckBox, "chkbLayerB")), chkbLayerC(Named(new QCheckBox, "chkbLayerC")), frame_(frame)
{
    setObjectName(QStringLiteral("tabLayer"));
    TreeView1->setHeaderHidden(true);
    auto* boxes = new QHBoxLayout(GroupBox1);
    for (QCheckBox* box : {chkbLayerA, chkbLayerB, chkbLayerC}) {
        boxes->addWidget(box);
        // A program's layers are unknown until its list is read.
        ShowValue(box, std::nullopt);
    }

    auto* side = new QVBoxLayout;
    side->addWidget(rgSiTableLayerSelect);
    side->addWidget(GroupBox1);
    side->addLayout(ButtonRow({btnParse, btnGetPrgInf}));
    side->addStretch(1);
    auto* layout = new QHBoxLayout(this);
    layout->addWidget(TreeView1, 1);
    layout->addLayout(side);

    ConnectGuarded(btnParse, &QPushButton::clicked, this, &IsdbProgramLayerPage::btnParseClick);
    ConnectGuarded(btnGetPrgInf, &QPushButton::clicked, this, &IsdbProgramLayerPage::btnGetPrgInfClick);
    ConnectGuarded(TreeView1, &QTreeWidget::currentItemChanged, this, [this] { TreeView1Change(); });
    // The boxes share one handler because the request carries all three layers in a single code.
    // clicked does not follow from setChecked, so ticks set that way send nothing.
    for (QCheckBox* box : {chkbLayerA, chkbLayerB, chkbLayerC})
        ConnectGuarded(box, &QCheckBox::clicked, this, [this] { chkbLayerAClick(); });
    ConnectGuarded(rgSiTableLayerSelect, &RadioGroup::clicked, this, [this] { rgSiTableLayerSelectClick(); });
}

void IsdbProgramLayerPage::LoadCaptions()
{
    btnParse->setText(QStringLiteral("Parse"));
    btnGetPrgInf->setText(QStringLiteral("Prg Info"));
    rgSiTableLayerSelect->setTitle(QStringLiteral("Si Table Layer Select"));
    // These values go out in the request and are what the unit's siLayer is looked up by, so
    // changing one changes the message and not just the button.
    FillRadioGroup(rgSiTableLayerSelect, {{1, "Layer A"}, {2, "Layer B"}, {3, "Layer C"}, {4, "Layer ALL"}});
    GroupBox1->setTitle(QStringLiteral("Program Layer Select"));
    chkbLayerA->setText(QStringLiteral("Layer A"));
    chkbLayerB->setText(QStringLiteral("Layer B"));
    chkbLayerC->setText(QStringLiteral("Layer C"));
}

void IsdbProgramLayerPage::SetTreeImages(const TImageList* images)
{
    // The pointer is kept for the roots FillTree adds later, so the image list must stay alive as
    // long as the page may use it. A null or empty list leaves icons already set in place.
    images_ = images;
    if (!images_ || images_->isEmpty())
        return;
    for (int i = 0; i < TreeView1->topLevelItemCount(); ++i)
        TreeView1->topLevelItem(i)->setIcon(0, images_->at(0));
}

void IsdbProgramLayerPage::Forget()
{
    // With the signals held, emptying the tree does not run TreeView1Change while programs_ still
    // holds the old unit's list.
    const QSignalBlocker hold(TreeView1);
    TreeView1->clear();
    programs_ = {};
    const QSignalBlocker holdLayer(rgSiTableLayerSelect);
    rgSiTableLayerSelect->setItemIndex(-1);
    // The ticks were a program of the last unit's.
    ShowNoLayers();
}

// Success rests on EchoMatches comparing the n bytes received with the request. Callers store a
// new layer only after true, so programs_ keeps to what the unit confirmed.
bool IsdbProgramLayerPage::SendIsdbT(const std::vector<std::uint8_t>& request) const
{
    std::array<std::uint8_t, 1024> reply{};
    const int n = UdpRequestBuf(frame_.GetIp(), frame_.GetPort(), request.data(), static_cast<int>(request.size()),
                                reply.data(), static_cast<int>(reply.size()), timeoutMs);
    return EchoMatches(reply.data(), n, request.data(), static_cast<int>(request.size()));
}

void IsdbProgramLayerPage::btnParseClick()
{
    const std::vector<std::uint8_t> request = IsdbTRequest(kIsdbTParse);
    std::array<std::uint8_t, 1024> reply{};
    const int n = UdpRequestBuf(frame_.GetIp(), frame_.GetPort(), request.data(), static_cast<int>(request.size()),
                                reply.data(), static_cast<int>(reply.size()), timeoutMs);
    // Here the length decides: a reply at least as long as the request counts as an answer. The
    // list is then read through the button's click, so it runs under the same guard as a click by
    // the operator.
    if (n >= static_cast<int>(request.size()))
        btnGetPrgInf->click();
    else
        ShowMessage(CatalogText(MsgId::Error), this);
}

void IsdbProgramLayerPage::btnGetPrgInfClick()
{
    // After false the earlier list and tree still stand. A list cut short is another case: it is
    // shown, and the message sets the programs read against those announced, such as 5 of 8.
    if (!ReadPrograms()) {
        ShowMessage(CatalogText(MsgId::Error), this);
        return;
    }
    if (!programs_.Complete())
        ShowMessage(CatalogFormat(MsgId::FmtOnlySomeProgramsRead, programs_.programs.size(), programs_.announced),
                    this);
}

bool IsdbProgramLayerPage::ReadPrograms()
{
    // Read into a local first, so a failed read leaves programs_ and the tree matching each other.
    IsdbTProgramList read;
    if (!ReadIsdbTPrograms(frame_.GetIp(), frame_.GetPort(), timeoutMs, read))
        return false;
    // Must come before FillTree, which takes both the rows and the SI layer from programs_.
    programs_ = std::move(read);
    FillTree();
    return true;
}

// Roots are added in the order of programs_.programs; SelectProgramNumber relies on this when it
// uses a root's position as an index.
void IsdbProgramLayerPage::FillTree()
{
    TreeView1->clear();
    for (std::size_t i = 0; i < programs_.programs.size(); ++i) {
        const IsdbTProgram& p = programs_.programs[i];
        auto* root = new QTreeWidgetItem(
            TreeView1, QStringList{QString::fromStdString(p.name) + QString::fromStdString(IsdbLayerText(p.layerCode))});
        root->setData(0, kIsdbProgramRole, static_cast<int>(i));
        SetNodeImage(root, 0);
        if (images_ && !images_->isEmpty())
            root->setIcon(0, images_->at(0));
        FillIsdbProgramNode(root, p);
    }
    // Selecting the first root runs TreeView1Change, which ticks its layers, unless the caller
    // holds the tree's signals. An empty list has no root to select, so the boxes are reset
    // directly.
    if (TreeView1->topLevelItemCount() > 0)
        TreeView1->setCurrentItem(TreeView1->topLevelItem(0));
    else
        ShowNoLayers();
    ShowSiLayer();
}

void IsdbProgramLayerPage::ShowSiLayer()
{
    // A layer no button offers checks none: the first would claim a layer
    // the unit does not use.
    const QSignalBlocker hold(rgSiTableLayerSelect);
    rgSiTableLayerSelect->setItemIndex(FindIndexOfValue(rgSiTableLayerSelect, programs_.siLayer));
}

int IsdbProgramLayerPage::SelectedProgram() const
{
    QTreeWidgetItem* node = TreeView1->currentItem();
    while (node && node->parent())
        node = node->parent();
    if (!node)
        return -1;
    bool ok = false;
    // A node without the role gives ok false. The range check keeps an index from reaching past
    // the end of the list.
    const int index = node->data(0, kIsdbProgramRole).toInt(&ok);
    return ok && index >= 0 && static_cast<std::size_t>(index) < programs_.programs.size() ? index : -1;
}

void IsdbProgramLayerPage::TreeView1Change()
{
    QTreeWidgetItem* node = TreeView1->currentItem();
    if (!node || node->parent())
        return;
    const int index = SelectedProgram();
    if (index < 0)
        return;
    // Splits the stored code into one value per box; IsdbLayerCode does the reverse when a box is
    // clicked.
    const IsdbLayers layers = IsdbLayersOf(programs_.programs[static_cast<std::size_t>(index)].layerCode);
    ShowValue(chkbLayerA, layers.a);
    ShowValue(chkbLayerB, layers.b);
    ShowValue(chkbLayerC, layers.c);
}

void IsdbProgramLayerPage::ShowNoLayers()
{
    for (QCheckBox* box : {chkbLayerA, chkbLayerB, chkbLayerC})
        ShowValue(box, std::nullopt);
}

void IsdbProgramLayerPage::chkbLayerAClick()
{
    const int index = SelectedProgram();
    if (index < 0) {
        // A layer belongs to a program of this unit: with none chosen there is nothing to send.
        ShowNoLayers();
        ShowMessage(CatalogText(MsgId::PleaseSelectProgramNumber), this);
        return;
    }
    IsdbTProgram& program = programs_.programs[static_cast<std::size_t>(index)];
    const std::uint8_t code =
        IsdbLayerCode({chkbLayerA->isChecked(), chkbLayerB->isChecked(), chkbLayerC->isChecked()});
    // The program is named to the unit by its index in the list last read, not by its program
    // number. The layer code follows as the last byte.
    std::vector<std::uint8_t> request = IsdbTIndexRequest(kIsdbTProgramLayers, static_cast<std::uint32_t>(index));
    request.push_back(code);
    if (!SendIsdbT(request)) {
        // The boxes go back to the layers the unit holds.
        TreeView1Change();
        ShowMessage(CatalogText(MsgId::SettingFailure), this);
        return;
    }
    // Stored before the list is read again, so programs_ holds the accepted layers even when that
    // read fails.
    program.layerCode = code;

    // The unit's view follows; the operator stays on the program.
    const std::uint16_t number = program.number;
    // number is a copy because ReadPrograms replaces programs_, which program refers into. The row
    // is found again by number since its index may differ in the new list. While the signals are
    // held, moving to the row does not run TreeView1Change.
    const QSignalBlocker hold(TreeView1);
    if (ReadPrograms())
        SelectProgramNumber(number);
    else
        ShowMessage(CatalogText(MsgId::Error), this);
}

// Of two programs with the same number the first is taken. A number missing from the new list
// changes nothing, so the root FillTree selected stays current.
void IsdbProgramLayerPage::SelectProgramNumber(std::uint16_t number)
{
    for (int i = 0; i < TreeView1->topLevelItemCount(); ++i) {
        QTreeWidgetItem* root = TreeView1->topLevelItem(i);
        if (programs_.programs[static_cast<std::size_t>(i)].number == number) {
            TreeView1->setCurrentItem(root);
            return;
        }
    }
}

void IsdbProgramLayerPage::rgSiTableLayerSelectClick()
{
    const int item = rgSiTableLayerSelect->itemIndex();
    // With no button checked, 255 goes out as the layer.
    const int layer = item < 0 ? 255 : rgSiTableLayerSelect->itemValue(item);
    const std::uint8_t argument[] = {static_cast<std::uint8_t>(layer)};
    if (SendIsdbT(IsdbTRequest(kIsdbTSiLayer, argument))) {
        // The list is not read again after a success. The accepted layer is stored here so that
        // ShowSiLayer can return the buttons to it after a later failure.
        programs_.siLayer = static_cast<std::uint8_t>(layer);
        return;
    }
    ShowSiLayer();
    ShowMessage(CatalogText(MsgId::SettingFailure), this);
}

}  // namespace vek
