// The guard over every name field: on every page with an emulated unit, each
// line edit whose name says it holds a name (found by walking the page and
// the dialogs its write buttons open) is typed a name in Latin, Cyrillic,
// Greek and Chinese characters and every write button is pressed. What goes
// to the unit must carry the name as typed, never a lossy form of it: "?" for
// the characters a table lacked, or UTF-8 bytes behind no table selector.
// A name a field cannot hold is refused with a word instead.
#include "MainWindowFixture.h"
#include "PageWalk.h"

#include "frames/TDevMange.h"
#include "frames/TfmDev.h"
#include "platform/DialogGate.h"
#include "support/HeadEndEmulator.h"

#include <QAbstractButton>
#include <QApplication>
#include <QLineEdit>
#include <QPointer>
#include <QRegularExpression>

#include <algorithm>
#include <map>

using namespace vek;
using namespace vek::test;

namespace {

bool HoldsAName(const QLineEdit& edit)
{
    static const QRegularExpression name(QStringLiteral("name|provider"), QRegularExpression::CaseInsensitiveOption);
    return edit.objectName().contains(name) && edit.isEnabled() && !edit.isReadOnly();
}

void TypeInto(QWidget& root, const QString& text)
{
    for (QLineEdit* edit : root.findChildren<QLineEdit*>())
        if (HoldsAName(*edit))
            edit->setText(text);
}

// The buttons that read the unit: Get, Read, Refresh.
bool ReadsTheUnit(const QAbstractButton& button)
{
    static const QRegularExpression reads(QStringLiteral("get|read|refresh"), QRegularExpression::CaseInsensitiveOption);
    const QString says = button.objectName() + QLatin1Char(' ') + button.text();
    return says.contains(reads) && !SaysItWrites(button);
}

// Presses every enabled button of page that press says; a press may rebuild
// the page, and buttons gone meanwhile are passed over.
void PressEvery(QWidget& page, bool (*says)(const QAbstractButton&))
{
    std::vector<QPointer<QAbstractButton>> buttons;
    for (QAbstractButton* button : page.findChildren<QAbstractButton*>())
        buttons.emplace_back(button);
    for (const QPointer<QAbstractButton>& button : buttons) {
        if (!button || !says(*button) || !button->isEnabled())
            continue;
        button->click();
        QApplication::processEvents();
    }
}

// Answers boxes OK, types the name into every dialog's name fields and accepts it.
class NamingAnswerer : public DialogAnswerer {
public:
    explicit NamingAnswerer(QString name) : name_(std::move(name))
    {
        previous_ = CurrentDialogAnswerer();
        SetDialogAnswerer(this);
    }
    ~NamingAnswerer() override { SetDialogAnswerer(previous_); }

    QMessageBox::StandardButton answerMessage(const MessageRequest& request) override
    {
        ++told;
        for (QMessageBox::StandardButton b : {QMessageBox::Yes, QMessageBox::Ok})
            if (request.buttons & b)
                return b;
        return QMessageBox::Cancel;
    }
    int answerModal(QDialog& dialog) override
    {
        TypeInto(dialog, name_);
        return QDialog::Accepted;
    }
    QString answerFile(const FileDialogRequest&) override { return {}; }

    int told = 0;

private:
    QString name_;
    DialogAnswerer* previous_ = nullptr;
};

// Forms of name that no reader turns back into it.
std::vector<QByteArray> LossyForms(const QString& name)
{
    std::vector<QByteArray> forms;
    const QByteArray latin = name.toLatin1();
    if (QString::fromLatin1(latin) != name)
        forms.push_back(latin);  // "?" for each character Latin-1 lacks
    forms.push_back(name.toUtf8());
    return forms;
}

// UTF-8 is lossless only behind its table selector.
bool CarriesLossy(const Bytes& write, const QString& name)
{
    const QByteArray utf8 = name.toUtf8();
    for (const QByteArray& form : LossyForms(name)) {
        for (auto at = write.begin(); (at = std::search(at, write.end(), form.begin(), form.end())) != write.end(); ++at) {
            const bool selected = form == utf8 && at != write.begin() && *(at - 1) == 0x15;
            const bool sameAsLatin = form == utf8 && name.toLatin1() == utf8;  // ASCII reads alike
            if (!selected && !sameAsLatin)
                return true;
        }
    }
    return false;
}

class NameFieldGuard : public MainWindowFixture {};

}  // namespace

TEST_F(NameFieldGuard, EveryNameFieldSendsTheNameAsTypedOrIsRefused)
{
    create();
    const ShortWaitScope shortWaits(kGuardWaitMs);
    const std::map<int, UnitProfile> emulated = EmulatedProfilesByKind();
    const DevNodeId point = w->Tree().addFreqPoint("guard");
    const QString names[] = {QString::fromUtf8("Télé Sud"), QString::fromUtf8("Новости"), QString::fromUtf8("Αθήνα"),
                             QString::fromUtf8("中央电视台")};
    std::vector<std::string> caught;
    int fields = 0;

    for (int type : FrameTypes()) {
        const auto it = emulated.find(type);
        if (it == emulated.end())
            continue;
        HeadEndUnit unit(it->second);
        GetDevMange().Add(unit.ip(), type);
        TfmDev* frame = selectStill(unitOn(unit.device(), type, point, true));
        if (!frame) {
            GetDevMange().Remove(unit.ip(), type);
            continue;
        }
        for (const QLineEdit* edit : frame->findChildren<QLineEdit*>())
            fields += HoldsAName(*edit) ? 1 : 0;
        for (const QString& name : names) {
            NamingAnswerer answers(name);
            const std::size_t before = unit.device().receivedCount();
            PressEvery(*frame, &ReadsTheUnit);
            TypeInto(*frame, name);
            PressEvery(*frame, &SaysItWrites);
            const auto received = unit.device().received();
            for (std::size_t i = before; i < received.size(); ++i)
                if (CarriesLossy(received[i].bytes, name))
                    caught.push_back("type " + std::to_string(type) + " \"" + name.toStdString() + "\": sent [" +
                                     HexBytes(received[i].bytes) + "]");
        }
        GetDevMange().Remove(unit.ip(), type);
        click(point);
    }

    EXPECT_GT(fields, 0) << "the walk found name fields";
    std::string report;
    for (const std::string& line : caught)
        report += "\n  " + line;
    EXPECT_TRUE(caught.empty()) << "names sent in a form no reader turns back into them:" << report;
}
