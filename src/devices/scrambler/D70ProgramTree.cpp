/*
 * Shows the unit's programs and streams as tree nodes and turns the scrambled marks on the streams
 * into mask bits and back. Fill builds the nodes with clear streams, ApplyMasks then marks them
 * from the unit's bytes, and MarkMasks writes the marks back. Stream state lives in the node's
 * image number, and a program's check box is derived from its streams after clicks and Space. The
 * changing_ flag is held while the class sets check boxes itself, so that its itemChanged handler
 * reacts to the operator alone.
 */
#include "devices/scrambler/D70ProgramTree.h"

#include "core/StreamTypeNames.h"

#include <QKeyEvent>
#include <QScopedValueRollback>
#include <QTreeWidget>

namespace vek {

namespace {

// Children 0 to 2 of a program are its number, PMT and PCR lines. Fill must keep adding exactly
// these three before the streams, or mask bits shift to the wrong lines.
constexpr int kD70FirstStream = 3;

QString D70Hex4(int value) { return QStringLiteral("%1").arg(value, 4, 16, QLatin1Char('0')).toUpper(); }

}  // namespace

// The tree becomes the QObject parent, so this object is destroyed along with it.
D70ProgramTree::D70ProgramTree(QTreeWidget* tree) : QObject(tree), tree_(tree)
{
    tree_->setHeaderHidden(true);
    // Root() takes the first top-level item without a check, so one has to exist before the calls
    // below.
    if (tree_->topLevelItemCount() == 0)
        tree_->addTopLevelItem(new QTreeWidgetItem);
    Root()->setData(0, kImageRole, kRootImage);
    SetRootText(QStringLiteral("ASI IN (0 Mbps)"));
    connect(tree_, &QTreeWidget::itemClicked, this, [this](QTreeWidgetItem* node) { Click(node); });
    // The operator's click on a program's box scrambles or clears all its streams.
    connect(tree_, &QTreeWidget::itemChanged, this, [this](QTreeWidgetItem* node) {
        // Changing a stream's image raises itemChanged as well; the parent test drops those and
        // lets program nodes through.
        if (!changing_ && ProgramOf(node) >= 0 && node->parent() == Root())
            SetChildChecked(node, node->checkState(0) == Qt::Checked);
    });
    // A filter sees the key before the tree does, which would otherwise toggle the check box by
    // itself.
    tree_->installEventFilter(this);
}

// Returning true swallows Space for a program with streams, even when Space() then leaves it alone
// because it lies past the scramblable ones. Other keys and nodes go on to the tree.
bool D70ProgramTree::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == tree_ && event->type() == QEvent::KeyPress &&
        static_cast<QKeyEvent*>(event)->key() == Qt::Key_Space) {
        QTreeWidgetItem* node = tree_->currentItem();
        if (node && node->parent() == Root() && StreamCount(node) > 0) {
            Space(node);
            return true;
        }
    }
    return QObject::eventFilter(watched, event);
}

QTreeWidgetItem* D70ProgramTree::Root() const { return tree_->topLevelItem(0); }

void D70ProgramTree::SetRootText(const QString& text) { Root()->setText(0, text); }

// The root item itself survives, with its text and image. Pointers to program or stream nodes
// taken earlier are invalid afterwards.
void D70ProgramTree::Clear()
{
    qDeleteAll(Root()->takeChildren());
    while (tree_->topLevelItemCount() > 1)
        delete tree_->takeTopLevelItem(1);
    holdsList_ = false;
}

// Replaces the old list entirely. The tree's marks start out clear, so the masks have to be
// applied again after each fill.
void D70ProgramTree::Fill(const std::vector<ScramblerProgram>& programs, ListKind kind)
{
    Clear();
    const bool parsed = kind == ListKind::Parsed;
    const QScopedValueRollback hold(changing_, true);
    for (const ScramblerProgram& p : programs) {
        // Read before the node is created, when the child count equals the new program's index.
        // With a limit of 2, programs 0 and 1 get a box and program 2 gets none.
        const bool scramblable = Root()->childCount() < scramblable_;
        auto* node = new QTreeWidgetItem(Root());
        node->setText(0, (parsed ? QStringLiteral("Prg Name:") : QStringLiteral("Prg Name: ")) +
                             QString::fromLatin1(p.name.data(), static_cast<int>(p.name.size())));
        // The bare name is kept apart from the prefixed text, for ProgramName.
        node->setData(0, Qt::UserRole, QString::fromLatin1(p.name.data(), static_cast<int>(p.name.size())));
        if (scramblable) {
            node->setFlags(node->flags() | Qt::ItemIsUserCheckable);
            node->setCheckState(0, Qt::Unchecked);
        }
        new QTreeWidgetItem(node, {QStringLiteral("Program Select") + D70Hex4(p.number)});
        new QTreeWidgetItem(node, {(parsed ? QStringLiteral("PMT PID:0x") : QStringLiteral("PMT PID: 0x")) +
                                   D70Hex4(p.pmtPid)});
        new QTreeWidgetItem(node, {QStringLiteral("PCR PID:0x") + D70Hex4(p.pcrPid)});
        // Expects streamPids to hold at least as many entries as streamTypes. The PID is padded to
        // two digits only: 5 shows as 05, 0x101 as 101.
        for (std::size_t k = 0; k < p.streamTypes.size(); ++k) {
            auto* stream = new QTreeWidgetItem(node);
            stream->setText(0, QStringLiteral("%1: 0x%2")
                                   .arg(QString::fromStdString(StreamTypeName(p.streamTypes[k])))
                                   .arg(p.streamPids[k], 2, 16, QLatin1Char('0')));
            SetImage(stream, kClearImage);
        }
    }
    if (!programs.empty())
        Root()->setExpanded(true);
    // Set for an empty list too: the unit has answered, with no programs.
    holdsList_ = true;
}

int D70ProgramTree::ProgramCount() const { return Root()->childCount(); }

QTreeWidgetItem* D70ProgramTree::Program(int index) const
{
    return index >= 0 && index < ProgramCount() ? Root()->child(index) : nullptr;
}

// The root, a null node and anything deeper than a stream line give -1.
int D70ProgramTree::ProgramOf(QTreeWidgetItem* node) const
{
    if (!node || !node->parent())
        return -1;
    if (node->parent() == Root())
        return Root()->indexOfChild(node);
    if (node->parent()->parent() == Root())
        return Root()->indexOfChild(node->parent());
    return -1;
}

QString D70ProgramTree::ProgramName(int index) const
{
    QTreeWidgetItem* node = Program(index);
    return node ? node->data(0, Qt::UserRole).toString() : QString();
}

int D70ProgramTree::StreamCount(QTreeWidgetItem* program)
{
    // A node with fewer than the three fixed lines counts as having no streams, not a negative
    // number.
    return std::max(0, program->childCount() - kD70FirstStream);
}

void D70ProgramTree::SetImage(QTreeWidgetItem* node, int image) { node->setData(0, kImageRole, image); }

bool D70ProgramTree::IsScrambled(QTreeWidgetItem* stream) const
{
    return stream->data(0, kImageRole).toInt() == kScrambledImage;
}

void D70ProgramTree::SetChecked(QTreeWidgetItem* node, bool checked)
{
    // Programs past the limit were given no check box, and setting a check state would make one
    // appear.
    if (ProgramOf(node) >= scramblable_)
        return;
    const QScopedValueRollback hold(changing_, true);
    node->setCheckState(0, checked ? Qt::Checked : Qt::Unchecked);
}

// Mask 0x05 marks streams 0 and 2 as scrambled and the others clear. Streams from the ninth on
// have no bit and keep their image.
void D70ProgramTree::ApplyMasks(std::span<const std::uint8_t> masks)
{
    for (int j = 0; j < ProgramCount() && static_cast<std::size_t>(j) < masks.size(); ++j) {
        QTreeWidgetItem* program = Program(j);
        const std::uint8_t mask = masks[static_cast<std::size_t>(j)];
        for (int k = 0; k < StreamCount(program) && k < 8; ++k)
            SetImage(program->child(kD70FirstStream + k), (mask >> k) & 1 ? kScrambledImage : kClearImage);
        // A zero mask does not uncheck the program; its box keeps the state it had, which after
        // Fill is unchecked.
        if (mask != 0)
            SetChecked(program, true);
    }
}

// A byte given as F0, for a program with two streams of which the first is scrambled, becomes F1:
// bits 0 and 1 are set from the tree and the rest stay.
void D70ProgramTree::MarkMasks(std::span<std::uint8_t> masks) const
{
    for (int j = 0; j < ProgramCount() && static_cast<std::size_t>(j) < masks.size(); ++j) {
        QTreeWidgetItem* program = Program(j);
        std::uint8_t& mask = masks[static_cast<std::size_t>(j)];
        for (int k = 0; k < StreamCount(program) && k < 8; ++k) {
            const unsigned bit = 1u << k;
            mask = static_cast<std::uint8_t>(IsScrambled(program->child(kD70FirstStream + k)) ? mask | bit
                                                                                             : mask & ~bit);
        }
    }
}

void D70ProgramTree::SetChildChecked(QTreeWidgetItem* program, bool checked)
{
    if (ProgramOf(program) >= scramblable_)
        return;
    SetChecked(program, checked);
    for (int k = 0; k < StreamCount(program); ++k)
        SetImage(program->child(kD70FirstStream + k), checked ? kScrambledImage : kClearImage);
    // Recomputes the boxes from the marks just set. A program without streams keeps what
    // SetChecked gave it.
    UpdateProgramChecks();
}

void D70ProgramTree::UpdateProgramChecks()
{
    // A program without streams keeps its box; the pass goes on past it.
    for (int j = 0; j < ProgramCount(); ++j) {
        QTreeWidgetItem* program = Program(j);
        int scrambled = 0;
        for (int k = 0; k < StreamCount(program); ++k)
            scrambled += IsScrambled(program->child(kD70FirstStream + k)) ? 1 : 0;
        // One scrambled stream is enough to check the program's box.
        if (StreamCount(program) > 0)
            SetChecked(program, scrambled > 0);
    }
}

void D70ProgramTree::Click(QTreeWidgetItem* node)
{
    const int index = ProgramOf(node);
    if (index < 0)
        return;
    QTreeWidgetItem* program = Program(index);
    if (node != program) {
        const int image = node->data(0, kImageRole).toInt();
        // The number, PMT and PCR lines carry no image, which reads as 0, so a click on them
        // switches nothing.
        if (index < scramblable_ && (image == kClearImage || image == kScrambledImage))
            SetImage(node, image == kClearImage ? kScrambledImage : kClearImage);
        // Moves the selection from the line to its program, so that a following Space acts on the
        // whole program.
        tree_->setCurrentItem(program);
    }
    UpdateProgramChecks();
    tree_->setFocus();
    emit ProgramClicked(index);
}

// With one of three streams scrambled the first Space clears them all and the next scrambles all
// three.
void D70ProgramTree::Space(QTreeWidgetItem* program)
{
    if (!program || program->parent() != Root() || StreamCount(program) == 0 || ProgramOf(program) >= scramblable_)
        return;
    bool any = false;
    for (int k = 0; k < StreamCount(program); ++k)
        any = any || IsScrambled(program->child(kD70FirstStream + k));
    SetChildChecked(program, !any);
}

}  // namespace vek
