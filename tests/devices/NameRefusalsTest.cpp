// A name its field cannot hold is refused in the operator's language, naming
// the field from the catalog, and nothing goes to the unit: the IPQAM
// program's service name, the ISDB NIT's network name and a transport
// stream's name in the NIT row dialog. A hexadecimal number a dialog or page
// converts itself is refused alike, naming the field by its label.
#include "devices/encoder/D78PidPassPage.h"
#include "devices/ipqam/RemuxPageFixture.h"
#include "devices/mux/TfmD89Nit.h"
#include "devices/mux/TfrmDs3QamMulPidPass.h"
#include "editors/IsdbNitAddDialog.h"
#include "editors/PidPass2OutList.h"
#include "editors/TransparentTransmitDialogs.h"
#include "frames/UnitAddress.h"
#include "platform/CatalogText.h"
#include "platform/Convert.h"
#include "support/TestWaits.h"
#include "support/emulator/IsdbMuxUnits.h"
#include "widgets/dialogs/TAboutBox13.h"

#include <QLineEdit>
#include <QPushButton>

#include <functional>

namespace vek::test {
namespace {

// The catalog in Chinese while it lives, English again afterwards.
class ChineseCatalog {
public:
    ChineseCatalog() { SetLanguage(kLanguageChinese); }
    ~ChineseCatalog() { SetLanguage(kLanguageEnglish); }
    ChineseCatalog(const ChineseCatalog&) = delete;
    ChineseCatalog& operator=(const ChineseCatalog&) = delete;
};

using NameRefusalsTest = RemuxPageTest;

TEST_F(NameRefusalsTest, ANameItsFieldCannotHoldIsRefusedNamingTheFieldInTheCatalogsLanguage)
{
    SelectSecondOutputProgram();
    HeadEndUnit isdb{IsdbMuxUnit()};
    FixedUnitAddress isdbAddress{isdb.ip(), isdb.port()};
    TfmD89Nit nit;
    nit.SetUnit(&isdbAddress, 0);
    nit.timeoutMs = kAnsweredWaitMs;
    DialogScript dialogs;
    nit.btnNit1Get->click();
    ASSERT_EQ(nit.lvNit->topLevelItemCount(), 2);
    isdb.device().clearReceived();

    // Each acts with the name typed; what the unit received counts as sent.
    struct Case {
        const char* field;
        MsgId fieldName;
        MsgId refusal;
        QString typed;
        std::function<void(const QString&)> act;
        std::function<std::size_t()> sent;
    };
    const Case cases[] = {
        {"service name", MsgId::ServiceName, MsgId::FmtFieldDoesNotFit, QString(33, 'S'),
         [&](const QString& typed) {
             dialogs.answerModal([typed](QDialog& d) {
                 auto& box = dynamic_cast<TAboutBox13&>(d);
                 auto rows = box.Rows();
                 rows[1].value = typed;
                 box.SetRows(rows);
                 return int(QDialog::Accepted);
             });
             page->btnModifPrg->click();
         },
         [&] { return SentCount(); }},
        {"network name", MsgId::NetworkName, MsgId::FmtNameCharNotHeld, QStringLiteral("Москва ТВ"),
         [&](const QString& typed) {
             nit.edtNetworkName->setText(typed);
             nit.btnNit1Set->click();
         },
         [&] { return isdb.device().receivedCount(); }},
        {"ts name", MsgId::TsName, MsgId::FmtNameCharNotHeld, QStringLiteral("Новости"),
         [&](const QString& typed) {
             dialogs.answerModal([typed](QDialog& d) {
                 auto& dialog = dynamic_cast<IsdbNitAddDialog&>(d);
                 dialog.edtTSName->setText(typed);
                 dialog.OKBtn->click();
                 return d.result();
             });
             nit.btnQam_Add->click();
             EXPECT_EQ(nit.lvNit->topLevelItemCount(), 2) << "no row added";
         },
         [&] { return isdb.device().receivedCount(); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.field);
        const ChineseCatalog chinese;
        const qsizetype shownBefore = dialogs.messageTexts().size();
        c.act(c.typed);
        ASSERT_EQ(dialogs.messageTexts().size(), shownBefore + 1);
        EXPECT_EQ(dialogs.messageTexts().back().toStdString(),
                  CatalogFormat(c.refusal, CatalogText(c.fieldName)).toStdString());
        EXPECT_EQ(c.sent(), 0u);
    }
}

TEST_F(NameRefusalsTest, AHexNumberItsFieldCannotHoldIsRefusedNamingTheField)
{
    Start(0x4A);
    page->btnGetParams->click();
    Forget();
    HeadEndUnit isdb{IsdbMuxUnit()};
    FixedUnitAddress isdbAddress{isdb.ip(), isdb.port()};
    TfmD89Nit nit;
    nit.SetUnit(&isdbAddress, 0);
    nit.timeoutMs = kAnsweredWaitMs;
    DialogScript dialogs;
    nit.btnNit1Get->click();
    isdb.device().clearReceived();
    const TTransparentTransmitEntry kept{4, 0, 1, 0x100, 0x200};
    TTransparentTransmitEntry entry = kept;
    // What the operator is told when `edit` runs a PID pass dialog: the texts
    // it shows, and a refusal it leaves to its host to show.
    const auto told = [&dialogs](const std::function<bool()>& edit) {
        const qsizetype before = dialogs.messageTexts().size();
        QStringList texts;
        try {
            EXPECT_FALSE(edit()) << "the entry is not taken";
        } catch (const ConvertError& error) {
            texts << error.message();
        }
        return dialogs.messageTexts().mid(before) + texts;
    };
    const auto typeInto = [&dialogs](const char* pid, const QString& typed) {
        dialogs.answerModal([pid, typed](QDialog& d) {
            d.findChild<QLineEdit*>(pid)->setText(typed);
            d.findChild<QPushButton*>("OKBtn")->click();
            return d.result();
        });
    };
    TfrmTransparentTransmitTpl tpl;
    tpl.LoadCaptions();
    TfrmDs3QamMulPidPass ds3;
    const auto dialog = [&](std::function<bool(TTransparentTransmitEntry&)> edit, const char* pid) {
        return [&, edit, pid](const QString& typed) {
            typeInto(pid, typed);
            entry = kept;
            return told([&] { return edit(entry); });
        };
    };
    // A page's Set pressed with `typed` in `edit`, which shows its text again after.
    const auto setWith = [&dialogs](QLineEdit* edit, QPushButton* set) {
        return [&dialogs, edit, set](const QString& typed) {
            const qsizetype before = dialogs.messageTexts().size();
            const QString shown = edit->text();
            edit->setText(typed);
            set->click();
            edit->setText(shown);
            return dialogs.messageTexts().mid(before);
        };
    };
    struct Case {
        const char* what;
        QString typed;
        MsgId refusal;
        QString field;
        std::function<QStringList(const QString&)> act;
    };
    const Case cases[] = {
        {"PID pass, input PID no number", "XYZ", MsgId::FmtFieldNotInteger, CatalogText(MsgId::InputPidHex),
         dialog([&](TTransparentTransmitEntry& e) { return tpl.EditEntry(e); }, "edtOldPid")},
        {"DS3 PID pass, output PID no number", "G1", MsgId::FmtFieldNotInteger, CatalogText(MsgId::OutputPidHex),
         dialog([&](TTransparentTransmitEntry& e) { return ds3.EditEntry(e); }, "edtNewPid")},
        {"two-output PID pass, output PID no number", "1-2", MsgId::FmtFieldNotInteger, CatalogText(MsgId::OutputPidHex),
         dialog([](TTransparentTransmitEntry& e) { return EditPidPass2OutEntry(nullptr, e); }, "edtNewPid")},
        {"D78 PID pass, input PID no number", "0xZ", MsgId::FmtFieldNotInteger, CatalogText(MsgId::InputPidHex),
         dialog([](TTransparentTransmitEntry& e) { return EditD78PidPassEntry(nullptr, e); }, "edtOldPid")},
        {"remux output, TS id no number", "XYZ", MsgId::FmtFieldNotInteger, CatalogText(MsgId::TsId),
         setWith(page->edtStreamId, page->btnSetParams)},
        {"remux output, network id wider than 32 bits", "123456789", MsgId::FmtFieldOutOfRange,
         CatalogText(MsgId::OriginalNetworkId), setWith(page->edtOrgNetworkId, page->btnSetParams)},
        {"ISDB NIT, network id no number", "0x1G", MsgId::FmtFieldNotInteger, QStringLiteral("Network ID(0x)"),
         setWith(nit.edtNetwork_id, nit.btnNit1Set)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(c.act(c.typed).join(u'|').toStdString(),
                  CatalogFormat(c.refusal, c.field, c.typed).toStdString());
        EXPECT_EQ(int(entry.oldPid), kept.oldPid);
        EXPECT_EQ(int(entry.newPid), kept.newPid);
    }
    EXPECT_EQ(SentCount(), 0u);
    EXPECT_EQ(isdb.device().receivedCount(), 0u);

    // A number the field holds is taken as typed.
    typeInto("edtNewPid", QStringLiteral("1FFE"));
    entry = kept;
    EXPECT_TRUE(ds3.EditEntry(entry));
    EXPECT_EQ(int(entry.newPid), 0x1FFE);
    EXPECT_EQ(int(entry.oldPid), kept.oldPid);
}

}  // namespace
}  // namespace vek::test
