#pragma once
// The stream identities of the transmux family: TS id (slice 6), PID
// mapping (switch 0A) and original network id (slice 7), each with its Get
// and Set buttons, to the frame's port with a short wait. Set sends only a
// value read from the current unit; a Set that gets no answer tells the
// operator.
//
//   TransMuxStreamIds ids(*this, 0x58);
//   ids.Build();  for (QWidget* w : ids.Panels()) page->addWidget(w);
//   ids.GetAll();                  // TS id, mapping, network id, in this order
#include "core/DeviceLink.h"
#include "frames/SliceBinding.h"

#include <QObject>

#include <array>

class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QWidget;

namespace vek {

class TfmDev;

class TransMuxStreamIds : public QObject {
public:
    static constexpr int kTimeoutMs = 200;

    TransMuxStreamIds(TfmDev& frame, u8 type);

    void Build();
    // The TS id group, the PID mapping group and the network id row.
    std::array<QWidget*, 3> Panels() const;
    void LoadCaptions();
    void GetAll();
    // The controls show no value; every Set waits for a new Get.
    void Reset();
    void SetTimeout(int ms);
    // TS id and network id as upper-case hexadecimal without prefix ("0x"
    // typed in front is taken); after Build.
    void ShowInHex();
    // Sends one value; tells the operator when the unit does not answer.
    void SetValue(SliceBinding& value);

    SliceBinding streamId;
    SliceBinding pidMapping;
    SliceBinding orgNetworkId;

    QGroupBox* gbTS_ID = nullptr;
    QLabel* lblTS_ID = nullptr;
    QLineEdit* edtStreamId = nullptr;
    QPushButton* btnGetStreamId = nullptr;
    QPushButton* btnSetStreamId = nullptr;
    QGroupBox* gbPidMapping = nullptr;
    QRadioButton* rbPidMap = nullptr;
    QRadioButton* rbPidNotMap = nullptr;
    QPushButton* btnPidMappingGet = nullptr;
    QPushButton* btnPidMappingSet = nullptr;
    QWidget* orgPanel = nullptr;
    QLabel* lblTeleOrgNetworkId = nullptr;
    QLineEdit* edtOrgNetworkId = nullptr;
    QPushButton* btnOrgNetworkIdGet = nullptr;
    QPushButton* btnOrgNetworkIdSet = nullptr;

private:
    TfmDev& frame_;
};

}  // namespace vek
