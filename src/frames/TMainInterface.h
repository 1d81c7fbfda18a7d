#pragma once
// The main window as the device frames see it. The main window implements it
// as a second base; a frame holds a pointer it does not own.
#include <QString>

namespace vek {

class TfmDev;

// Undo/redo notices a frame sends after it pushed, undid or redid a snapshot.
constexpr int kUndoSnapshotPushed = 10000;
constexpr int kUndoSnapshotUndone = 10001;
constexpr int kUndoSnapshotRedone = 10002;

class TMainInterface {
public:
    virtual ~TMainInterface() = default;
    // Value of the "IP Address" row of the information list.
    virtual void SetAddressRow(const QString& text) = 0;
    // Codes other than the three snapshot notices are ignored.
    virtual void UndoRedoChanged(TfmDev* frame, int code) = 0;
    // A row of the alarm list and a line of the operation log.
    virtual void AddReport(int imageIndex, const QString& ip, int devType, const QString& text) = 0;
};

}  // namespace vek
