/*
 * Builds the page for the remux page's scrambler tab: the working scrambler page when the member's
 * flag is set, else a plain one that shows a notice and sends nothing. Either page then gets an
 * object name made from the member's class name, so the name tells the member and not which kind
 * of page was built.
 */
#include "devices/ipqam/IpqamMembers.h"
#include "devices/ipqam/RemuxScramblerPage.h"
#include "devices/scrambler/TfmD91Scrambler.h"
#include "widgets/NamedWidgets.h"

#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include <string>

namespace vek {
namespace {

class ScramblerNotAvailable : public RemuxScramblerPage {
public:
    explicit ScramblerNotAvailable(QWidget* parent) : RemuxScramblerPage(parent)
    {
        auto* layout = new QVBoxLayout(this);
        auto* note = NewNamed<QLabel>(this, "lblNotAvailable");
        note->setText(QStringLiteral("The scrambler page is not available in this version."));
        note->setAlignment(Qt::AlignCenter);
        layout->addWidget(note, 1);
        // The base class leaves this pointer null; a hidden button gives code that uses it a real
        // object.
        btnRefresh = NamedButton(this, "btnRefresh", "Refresh");
        btnRefresh->hide();
    }
    void LoadCaptions() override {}
    void SetOwnerFrame(TfmDev* frame) override { owner_ = frame; }
    void SetCard(int card) override { card_ = card; }
    void SetOutput(int output) override { output_ = output; }
    void Reset(bool) override {}
    void RefreshStatus() override {}

private:
    TfmDev* owner_ = nullptr;
    int card_ = 1;
    int output_ = 1;
};

}  // namespace

RemuxScramblerPage* CreateRemuxScrambler(const IpqamMember& member, QWidget* parent)
{
    // The cast gives both branches of the conditional the one pointer type it needs.
    RemuxScramblerPage* page = member.remux.scramblerPage
                                   ? static_cast<RemuxScramblerPage*>(new TfmD91Scrambler(member.typeCode, parent))
                                   : new ScramblerNotAvailable(parent);
    // "TfmD4A" -> "fmD4AScrambler1"
    const std::string name = std::string(member.className + 1) + "Scrambler1";
    page->setObjectName(QString::fromStdString(name));
    return page;
}

}  // namespace vek
