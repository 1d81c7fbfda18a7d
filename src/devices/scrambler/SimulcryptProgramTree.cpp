/*
 * Shows programs and their streams with check boxes and converts the stream boxes to and from one
 * 32-bit mask per program. Fill rebuilds the nodes unchecked, ApplyMasks then sets them from the
 * unit's masks, and Masks reads them back over a given base. A click goes through OnItemChanged,
 * which carries a program's box to its streams or a stream's box to its program. The changing_
 * flag keeps the class's own changes from coming back through that handler.
 */
#include "devices/scrambler/SimulcryptProgramTree.h"

#include "core/StreamTypeNames.h"
#include "widgets/ProgramDisplay.h"

#include <QScopedValueRollback>
#include <QTreeWidget>

namespace vek {
namespace {

// Fill puts the number, PMT and PCR lines first, so bit k of a mask belongs to child 3 + k.
constexpr int kSimulcryptFirstStream = 3;
// Tells whether the program's record was available to Fill; Qt::UserRole itself holds the name.
constexpr int kSimulcryptReadRole = Qt::UserRole + 2;

QString SimulcryptHex4(std::uint32_t value)
{
    return QStringLiteral("%1").arg(value, 4, 16, QLatin1Char('0')).toUpper();
}

}  // namespace

SimulcryptProgramTree::SimulcryptProgramTree(QTreeWidget* tree, bool programNumber32)
    : QObject(tree), tree_(tree), programNumber32_(programNumber32)
{
    tree_->setHeaderHidden(true);
    // Root() relies on this item, and Reset below already uses it.
    if (tree_->topLevelItemCount() == 0)
        tree_->addTopLevelItem(new QTreeWidgetItem);
    Reset();
    // The tree toggles a box itself; a program's box then sets its streams,
    // a stream's box its program.
    connect(tree_, &QTreeWidget::itemChanged, this, &SimulcryptProgramTree::OnItemChanged);
}

QTreeWidgetItem* SimulcryptProgramTree::Root() const { return tree_->topLevelItem(0); }

void SimulcryptProgramTree::SetRootText(const QString& text) { Root()->setText(0, text); }

void SimulcryptProgramTree::Reset()
{
    const QScopedValueRollback hold(changing_, true);
    // An empty check state takes the box off the root altogether, where Unchecked would show an
    // empty one. Program nodes are not removed here.
    Root()->setData(0, Qt::CheckStateRole, QVariant());
    SetRootText(QStringLiteral("ASI IN (0 Mbps)"));
}

// A program without a record still gets a node, so that node j stays in step with mask j.
void SimulcryptProgramTree::Fill(const std::vector<std::optional<MuxProgramRecord>>& programs)
{
    const QScopedValueRollback hold(changing_, true);
    qDeleteAll(Root()->takeChildren());
    for (const std::optional<MuxProgramRecord>& p : programs) {
        auto* node = new QTreeWidgetItem(Root());
        node->setFlags(node->flags() | Qt::ItemIsUserCheckable);
        node->setCheckState(0, Qt::Unchecked);
        node->setData(0, kSimulcryptReadRole, p.has_value());
        if (!p) {
            node->setText(0, QStringLiteral("Prg Name: unknown"));
            // No lines go under an unknown program, so its stream count is 0, and the read flag
            // makes ApplyMasks and Masks pass over it.
            continue;
        }
        const QString name = MuxProgramNameShown(*p);
        node->setText(0, QStringLiteral("Prg Name: ") + name);
        node->setData(0, Qt::UserRole, name);
        // With the narrow form only the low 16 bits are shown: 0x00010005 appears as 0005.
        const std::uint32_t number =
            programNumber32_ ? p->programNumber : p->programNumber & 0xFFFF;
        new QTreeWidgetItem(node, {QStringLiteral("Program Select") + SimulcryptHex4(number)});
        new QTreeWidgetItem(node, {QStringLiteral("PMT PID: 0x") + SimulcryptHex4(p->pmtPid)});
        new QTreeWidgetItem(node, {QStringLiteral("PCR PID:0x") + SimulcryptHex4(p->pcrPid)});
        // The count comes from the record and may exceed the stream array, so the array's size
        // limits it as well.
        for (std::uint32_t k = 0; k < p->streamCount && k < kMuxMaxStreams; ++k) {
            const MuxStream& s = p->streams[k];
            auto* stream = new QTreeWidgetItem(node);
            const QString pid = QStringLiteral("%1").arg(s.pid, 2, 16, QLatin1Char('0')).toUpper();
            stream->setText(0, QString::fromStdString(StreamTypeName(static_cast<std::uint8_t>(s.type))) +
                                   QStringLiteral(": 0x") + pid);
            stream->setFlags(stream->flags() | Qt::ItemIsUserCheckable);
            stream->setCheckState(0, Qt::Unchecked);
        }
    }
    if (!programs.empty())
        Root()->setExpanded(true);
}

int SimulcryptProgramTree::ProgramCount() const { return Root()->childCount(); }

QTreeWidgetItem* SimulcryptProgramTree::Program(int index) const
{
    return index >= 0 && index < ProgramCount() ? Root()->child(index) : nullptr;
}

// Climbs from any depth to the node just below the root. The root itself and null give -1.
int SimulcryptProgramTree::ProgramOf(QTreeWidgetItem* node) const
{
    while (node && node->parent() && node->parent() != Root())
        node = node->parent();
    return node && node->parent() == Root() ? Root()->indexOfChild(node) : -1;
}

QString SimulcryptProgramTree::ProgramName(int index) const
{
    QTreeWidgetItem* node = Program(index);
    return node ? node->data(0, Qt::UserRole).toString() : QString();
}

// Never negative, so an unknown program with no children gives 0.
int SimulcryptProgramTree::StreamCount(QTreeWidgetItem* program)
{
    return std::max(0, program->childCount() - kSimulcryptFirstStream);
}

void SimulcryptProgramTree::SetChecked(QTreeWidgetItem* node, bool checked)
{
    // Restores the earlier value on leaving rather than false, so it can be nested inside another
    // hold.
    const QScopedValueRollback hold(changing_, true);
    node->setCheckState(0, checked ? Qt::Checked : Qt::Unchecked);
}

// A program's box is checked here only if all its streams are: mask 0x03 with three streams checks
// the first two and leaves the program unchecked. OnItemChanged follows another rule, where one
// checked stream is enough.
void SimulcryptProgramTree::ApplyMasks(const Masks32& masks)
{
    for (int j = 0; j < ProgramCount() && j < kMaxPrograms; ++j) {
        QTreeWidgetItem* program = Program(j);
        // An unknown program keeps its box as it is, since its streams are not known.
        if (!program->data(0, kSimulcryptReadRole).toBool())
            continue;
        const std::uint32_t mask = masks[static_cast<std::size_t>(j)];
        bool all = true;
        for (int k = 0; k < StreamCount(program) && k < 32; ++k) {
            const bool on = (mask >> k) & 1u;
            SetChecked(program->child(kSimulcryptFirstStream + k), on);
            all = all && on;
        }
        SetChecked(program, all);  // a program without streams ends up checked
    }
}

// Works on its own copy of base, so whatever the tree does not show survives: unknown programs,
// programs past the list and bits past the streams. Base 0xFF with two unchecked streams gives
// 0xFC.
SimulcryptProgramTree::Masks32 SimulcryptProgramTree::Masks(Masks32 base) const
{
    for (int j = 0; j < ProgramCount() && j < kMaxPrograms; ++j) {
        QTreeWidgetItem* program = Program(j);
        if (!program->data(0, kSimulcryptReadRole).toBool())
            continue;
        std::uint32_t& mask = base[static_cast<std::size_t>(j)];
        for (int k = 0; k < StreamCount(program) && k < 32; ++k) {
            // The bit is unsigned, so stream 31 can be shifted into the top bit.
            const std::uint32_t bit = 1u << k;
            mask = program->child(kSimulcryptFirstStream + k)->checkState(0) == Qt::Checked ? mask | bit : mask & ~bit;
        }
    }
    return base;
}

void SimulcryptProgramTree::OnItemChanged(QTreeWidgetItem* node)
{
    // Also drops changes to the root, such as a new rate text, since the root belongs to no
    // program.
    if (changing_ || !node || ProgramOf(node) < 0)
        return;
    QTreeWidgetItem* program = Program(ProgramOf(node));
    if (node == program) {
        const bool checked = node->checkState(0) == Qt::Checked;
        // Covers all the program's streams, including those past the 32 that have a mask bit.
        for (int k = 0; k < StreamCount(program); ++k)
            SetChecked(program->child(kSimulcryptFirstStream + k), checked);
        return;
    }
    bool any = false;
    for (int k = 0; k < StreamCount(program); ++k)
        any = any || program->child(kSimulcryptFirstStream + k)->checkState(0) == Qt::Checked;
    // The program's box goes off only when its last checked stream does.
    SetChecked(program, any);
}

}  // namespace vek
