#pragma once
// Three program trees of an ISDB unit: the programs of its inputs, and per
// output the programs placed in layers A, B and C grouped by input. The
// operator places an input program in a layer, takes a placed one out, or
// changes a placed program's identity, names and streams. The members (the
// remultiplexer's TfmD89Mul, the HD decoder's TfmD78IsdbMul) give the
// shape and the requests; the trees, selections and refreshes are here.
//
// A read that stops unanswered says so: the output refresh ends at the first
// unanswered request instead of waiting out every group.
#include "core/ProgramRecords.h"

#include <QIcon>
#include <QList>
#include <QWidget>

#include <cstdint>
#include <optional>
#include <vector>

class QLineEdit;
class QPushButton;
class QTreeWidget;
class QTreeWidgetItem;

namespace vek {

class UnitAddress;

class IsdbProgramTrees : public QWidget {
public:
    static constexpr int kLayers = 3;
    using Request = std::vector<std::uint8_t>;

    struct Shape {
        int inputs;
        int outputs;
        int groups;  // groups per layer
    };
    // A program as read. The record's layout has no room for the mark of
    // what the unit listed beyond it, so the mark travels beside it.
    struct ListedProgram {
        IsdbProgramRecord record;
        std::uint8_t listedBeyond = 0;  // ListedBeyond bits
    };

    IsdbProgramTrees(QWidget* parent, Shape shape);

    void SetOwner(const UnitAddress* owner) { owner_ = owner; }
    void LoadCaptions();
    // The owner's address changed: the programs shown are another unit's, so
    // none of them may be sent to this one.
    void ForgetUnit();
    // The images the nodes name (the host's list; it outlives the trees).
    void SetImages(const QList<QIcon>* images);

    void btnParseInClick();
    void btnRefreshInputClick();
    // Layer 0, 1 or 2 by the button clicked.
    void btnToAClick(int layer);
    void btnRefreshOutClick();
    void btnUnSelectClick();
    void btnModifPrgClick();

    // The record an output program node owns; nullopt for another node.
    static std::optional<IsdbProgramRecord> OwnedRecord(const QTreeWidgetItem* node);
    // What the unit listed of that program beyond its record (ListedBeyond bits).
    static std::uint8_t OwnedListedBeyond(const QTreeWidgetItem* node);

    QTreeWidget* tvInputProgram;
    QTreeWidget* tvOut1Program;
    QTreeWidget* tvOut2Program;
    QPushButton* btnParseIn;
    QPushButton* btnRefreshInput;
    QPushButton* btnRefreshOut;
    QPushButton* btnToA;
    QPushButton* btnToB;
    QPushButton* btnToC;
    QPushButton* btnUnSelect;
    QPushButton* btnModifPrg;
    QLineEdit* edtTimeout;

    // Tests shorten the output reads' wait.
    int outputTimeoutMs = 1000;

protected:
    struct ProgramList {
        std::vector<ListedProgram> programs;
        bool answered = true;   // false: the read, or a request within it, went unanswered
    };
    // Positions in an output tree.
    struct Placement {
        int layer;
        int group;
        int output;
        int position;
    };

    // The member's reads (input from 1).
    virtual ProgramList ReadInput(int input) const = 0;
    virtual ProgramList ReadOutput(int layer, int group, int output) const = 0;
    // The member's commands; an empty modify request is not sent.
    virtual Request ParseRequest(int input) const = 0;
    virtual Request SelectRequest(int input, int position, int layer) const = 0;
    virtual Request UnselectRequest(const IsdbProgramRecord& record, const Placement& at) const = 0;
    virtual Request ModifyRequest(const IsdbProgramRecord& record, const Placement& at) const = 0;
    virtual std::size_t EchoOf(const Request& request) const { return request.size(); }
    virtual int ModifyTimeoutMs() const { return outputTimeoutMs; }
    // The longest program name the member's modify carries; a longer one is
    // refused, never cut.
    virtual std::size_t ModifyNameChars() const { return sizeof IsdbProgramRecord{}.name; }
    // How an input program shows, and which placed ones a group shows.
    virtual QString InputProgramNodeText(const IsdbProgramRecord& record) const = 0;
    virtual int InputProgramImage(const IsdbProgramRecord& record) const = 0;
    virtual bool ShownInGroup(const IsdbProgramRecord&) const { return true; }
    // An answered, empty input list: parse the input and read it once more.
    virtual bool ParsesEmptyInput() const { return false; }

    int InputTimeoutMs() const;
    const UnitAddress* Owner() const { return owner_; }
    // Sends and awaits the echo of EchoOf(request) bytes.
    bool Send(const Request& request, int timeoutMs) const;

private:
    void ApplyImages(QTreeWidget* tree) const;
    void RefreshInput(QTreeWidgetItem* channel);
    bool RefreshOutput(int output);
    QTreeWidget* OutputTree(int output) const { return output == 0 ? tvOut1Program : tvOut2Program; }
    // The output tree the operator last picked a program in.
    int PickedOutput() const;
    std::optional<Placement> PlacementOf(int output, const QTreeWidgetItem* node) const;

    Shape shape_;
    const UnitAddress* owner_ = nullptr;
    const QList<QIcon>* images_ = nullptr;
    int pickedOutput_ = -1;
};

// Trimmed name of the record.
QString IsdbProgramName(const IsdbProgramRecord& record);

}  // namespace vek
