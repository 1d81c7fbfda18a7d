#pragma once
// The program tree of the stand-alone scrambler: the root shows the ASI
// input rate, one checkable node per program with its program number, PMT
// and PCR PID lines and one line per elementary stream, which shows clear
// or scrambled. Stream k of program j is bit k of program j's mask.
#include "core/ScramblerReplies.h"

#include <QObject>

#include <cstdint>
#include <span>
#include <vector>

class QTreeWidget;
class QTreeWidgetItem;

namespace vek {

class D70ProgramTree : public QObject {
    Q_OBJECT
public:
    static constexpr int kScrambledImage = 4;
    static constexpr int kClearImage = 6;
    static constexpr int kRootImage = 3;
    static constexpr int kImageRole = Qt::UserRole + 1;

    enum class ListKind { Current, Parsed };  // 47 70 02 or 47 70 01

    explicit D70ProgramTree(QTreeWidget* tree);

    // Programs past this many have no place in the unit's masks: they are
    // shown without a check box and their streams do not switch.
    void SetScramblablePrograms(int count) { scramblable_ = count; }

    QTreeWidgetItem* Root() const;
    void SetRootText(const QString& text);
    // Deletes every program node; the masks are unknown until the next fill.
    void Clear();
    void Fill(const std::vector<ScramblerProgram>& programs, ListKind kind);
    // Whether the nodes are a list the unit sent since the last clear.
    bool HoldsList() const { return holdsList_; }
    int ProgramCount() const;
    QTreeWidgetItem* Program(int index) const;
    // The index of a program node, or of the program of a line under it; -1 else.
    int ProgramOf(QTreeWidgetItem* node) const;
    QString ProgramName(int index) const;

    void ApplyMasks(std::span<const std::uint8_t> masks);
    // Sets the bits of the streams shown in masks (byte j: program j) as
    // marked; every other bit (streams past a program's list, programs past
    // the tree's) keeps the value given.
    void MarkMasks(std::span<std::uint8_t> masks) const;

    bool IsScrambled(QTreeWidgetItem* stream) const;
    void SetChildChecked(QTreeWidgetItem* program, bool checked);
    void UpdateProgramChecks();
    // A click: a stream line switches; the program's node becomes current.
    void Click(QTreeWidgetItem* node);
    // Space on a program: all clear when any is scrambled, else all scrambled.
    void Space(QTreeWidgetItem* program);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

signals:
    void ProgramClicked(int index);

private:
    void SetImage(QTreeWidgetItem* node, int image);
    void SetChecked(QTreeWidgetItem* node, bool checked);
    static int StreamCount(QTreeWidgetItem* program);

    QTreeWidget* tree_;
    bool holdsList_ = false;
    bool changing_ = false;
    int scramblable_ = static_cast<int>(kScramblerMaxPrograms);
};

}  // namespace vek
