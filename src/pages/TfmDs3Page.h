#pragma once
// The DS3 network adapter's page (kind 5, family 0x41, sheet "tabDs3"): for
// each direction (DS3 to ASI, ASI to DS3) its mode, lock state and stream
// rate. Refresh reads all of it, the main window's Timer1 polls lock states
// and rates every 2000 ms, Confirm sets the two modes. Refresh and Confirm
// stop the poll while they wait; a Refresh without answer leaves it stopped.
// The window stops the poll itself when the page goes (another selection).
#include "pages/ReadFromUnit.h"
#include "frames/TMainPage.h"
#include "frames/UnitAddress.h"

#include <cstdint>
#include <optional>

class QComboBox;
class QLineEdit;
class QPushButton;

namespace vek {

struct Ds3Status {
    int modeDs3ToAsi = 0;
    int modeAsiToDs3 = 0;
    bool lockDs3ToAsi = false;
    bool lockAsiToDs3 = false;
    std::int16_t countDs3ToAsi = 0;
    std::int16_t countAsiToDs3 = 0;
};

// The 11-byte reply to 47 41 01, echo included; nothing from a shorter one.
std::optional<Ds3Status> ReadDs3Status(const std::uint8_t* reply, int size);
// ((v × 1504) >> 10) × 125 / 128 toward zero, in kbit/s, shown in Mbit/s
// with up to three decimals and no leading zero ("0.0" for none).
int Ds3RateKbps(std::int16_t count);
QString Ds3RateText(std::int16_t count);

class TfmDs3Page : public TMainPage {
public:
    static constexpr int kStatusWaitMs = 300;
    static constexpr int kConfirmWaitMs = 500;

    explicit TfmDs3Page(QWidget* owner = nullptr);

    QString SheetName() const override { return QStringLiteral("tabDs3"); }
    void RunHook(PageHook hook, const QString& path) override;
    void TimerTick(MainTimer timer) override;
    // Another unit shows the page as built, whether it is polled or not.
    void UnitChosen() override
    {
        unit_.Views().Blank();
        FollowSelectedUnit();
    }

    void SetWaits(int statusMs, int confirmMs);

    void BitBtn25Click();  // Refresh
    void BitBtn26Click();  // Confirm

    QComboBox* ComboBox11;  // DS3 to ASI mode
    QComboBox* ComboBox12;  // ASI to DS3 mode
    QLineEdit* Edit79;      // DS3 to ASI lock
    QLineEdit* Edit80;      // ASI to DS3 lock
    QLineEdit* Edit81;      // DS3 to ASI stream, Mbps
    QLineEdit* Edit82;      // ASI to DS3 stream, Mbps
    QPushButton* BitBtn25;
    QPushButton* BitBtn26;

protected:
    void showEvent(QShowEvent* event) override;

private:
    // The selected unit is the page's; another one shows the page as built.
    SelectedNode FollowSelectedUnit();
    // Reads the status into the lock and rate fields; nullopt (the lock
    // fields emptied) without a whole reply.
    std::optional<Ds3Status> Poll();
    void RunPoll(bool run);

    // The unit whose modes the lists show: Confirm sends nothing to another,
    // nor to this one once the lists showed the page as built.
    ReadMark modesFrom_;
    UnitView builtLooks_;
    int statusMs_ = kStatusWaitMs;
    int confirmMs_ = kConfirmWaitMs;
};

}  // namespace vek
