#pragma once
// What the remux page of the second generation needs of the scrambler page
// on its "Scrambler" tab. Members with a scrambler get the Simulcrypt page
// (devices/scrambler/TfmD91Scrambler.h); the others a page that says there is
// none and sends nothing.
#include <QWidget>

class QPushButton;

namespace vek {

struct IpqamMember;
class TfmDev;

class RemuxScramblerPage : public QWidget {
public:
    using QWidget::QWidget;

    virtual void LoadCaptions() = 0;
    // The frame whose address the scrambler's own commands use.
    virtual void SetOwnerFrame(TfmDev* frame) = 0;
    virtual void SetCard(int card) = 0;
    virtual void SetOutput(int output) = 0;
    virtual void Reset(bool full) = 0;
    virtual void RefreshStatus() = 0;

    // "Refresh": re-reads the scrambler settings of the card and output.
    QPushButton* btnRefresh = nullptr;
};

// The member's scrambler page (fmD91Scrambler1, fmD4AScrambler1, ...).
RemuxScramblerPage* CreateRemuxScrambler(const IpqamMember& member, QWidget* parent);

}  // namespace vek
