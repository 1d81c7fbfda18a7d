// A name its field cannot hold is refused in the operator's language, naming
// the field from the catalog, and nothing goes to the unit: the IPQAM
// program's service name, the ISDB NIT's network name and a transport
// stream's name in the NIT row dialog.
#include "devices/ipqam/RemuxPageFixture.h"
#include "devices/mux/TfmD89Nit.h"
#include "editors/IsdbNitAddDialog.h"
#include "frames/UnitAddress.h"
#include "platform/CatalogText.h"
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

}  // namespace
}  // namespace vek::test
