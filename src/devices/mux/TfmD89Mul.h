#pragma once
// The ISDB-T remultiplexer's "Mux" page: the programs of its 12 inputs, and
// per output the programs placed in layers A, B and C grouped by input. The
// operator places an input program in a layer, takes a placed one out, or
// changes a placed program's identity, names and streams. Programs travel
// one per request in the ISDB TLV encoding (core/IsdbProgramTlv.h).
//
// A read that stops unanswered says so: the output refresh ends at the first
// unanswered request instead of waiting out every group.
#include "core/ProgramRecords.h"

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

class TfmD89Mul : public QWidget {
public:
    static constexpr int kInputs = 12;
    static constexpr int kOutputs = 2;
    static constexpr int kLayers = 3;

    explicit TfmD89Mul(QWidget* parent = nullptr);

    void SetOwner(const UnitAddress* owner) { owner_ = owner; }
    void LoadCaptions();

    void btnParseInClick();
    void btnRefreshInputClick();
    // Layer 0, 1 or 2 by the button clicked.
    void btnToAClick(int layer);
    void btnRefreshOutClick();
    void btnUnSelectClick();
    void btnModifPrgClick();

    // "NEWS->1 A,B": the name and where the program is placed.
    static QString InputProgramText(const IsdbProgramRecord& record);
    // The record an output program node owns; nullopt for another node.
    static std::optional<IsdbProgramRecord> OwnedRecord(const QTreeWidgetItem* node);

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

private:
    struct ProgramList {
        std::vector<IsdbProgramRecord> programs;
        bool answered = true;  // false: a request within the list went unanswered
    };
    // Reads programs i = 0, 1, ... with head + i; the count in byte
    // head.size(), the TLV behind it.
    ProgramList ReadPrograms(std::vector<std::uint8_t> head, int timeoutMs) const;
    int InputTimeoutMs() const;
    void RefreshInput(QTreeWidgetItem* channel);
    bool RefreshOutput(int output);
    // The output tree the operator last picked a program in, and that program.
    QTreeWidget* OutputTree(int output) const { return output == 0 ? tvOut1Program : tvOut2Program; }
    int PickedOutput() const;
    bool Send(const std::vector<std::uint8_t>& request, int timeoutMs) const;

    const UnitAddress* owner_ = nullptr;
    int pickedOutput_ = -1;
};

}  // namespace vek
