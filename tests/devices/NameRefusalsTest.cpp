// A name its field cannot hold is refused in the operator's language, naming
// the field from the catalog, and nothing goes to the unit: the IPQAM
// program's service name, the ISDB NIT's network name and a transport
// stream's name in the NIT row dialog. A hexadecimal number a dialog or page
// converts itself is refused alike, naming the field by its label.
#include "devices/encoder/D78PidPassPage.h"
#include "devices/encoder/TfmDA0.h"
#include "devices/ipqam/RemuxPageFixture.h"
#include "devices/mux/TfmD89Nit.h"
#include "devices/mux/TfrmDs3QamMulPidPass.h"
#include "editors/CountryRegionEditors.h"
#include "editors/IsdbNitAddDialog.h"
#include "editors/PidPass2OutList.h"
#include "editors/TfmNitTree.h"
#include "editors/TfrmEditDesc.h"
#include "editors/TransparentTransmitDialogs.h"
#include "frames/UnitAddress.h"
#include "platform/CatalogText.h"
#include "platform/Convert.h"
#include "support/TestWaits.h"
#include "support/emulator/IsdbMuxUnits.h"
#include "widgets/dialogs/TAboutBox13.h"

#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>
#include <QTreeWidget>

#include <functional>

namespace vek::test {
namespace {

// The catalog in Chinese while it lives, English again afterwards.
class ChineseCatalog {
public:
    // The language is global to the process, so every text looked up while the object lives is
    // Chinese. The destructor sets English whatever was set before, which also covers a test that
    // returns early from an ASSERT.
    ChineseCatalog() { SetLanguage(kLanguageChinese); }
    ~ChineseCatalog() { SetLanguage(kLanguageEnglish); }
    // A copy's destructor would switch back to English while the original still lives.
    ChineseCatalog(const ChineseCatalog&) = delete;
    ChineseCatalog& operator=(const ChineseCatalog&) = delete;
};

using NameRefusalsTest = RemuxPageTest;

// The ISDB NIT frame on an emulated ISDB multiplexer.
struct IsdbNitOnAUnit {
    // The order of the members matters: the address is built from the unit's ip and port, and on
    // the way out the frame goes first, before the address and the unit it was pointed at.
    HeadEndUnit unit{IsdbMuxUnit()};
    FixedUnitAddress address{unit.ip(), unit.port()};
    TfmD89Nit nit;
    IsdbNitOnAUnit()
    {
        nit.SetUnit(&address, 0);
        nit.timeoutMs = kAnsweredWaitMs;
    }
};

TEST_F(NameRefusalsTest, ANameItsFieldCannotHoldIsRefusedNamingTheFieldInTheCatalogsLanguage)
{
    SelectSecondOutputProgram();
    IsdbNitOnAUnit isdbNit;
    HeadEndUnit& isdb = isdbNit.unit;
    TfmD89Nit& nit = isdbNit.nit;
    DialogScript dialogs;
    // Loads the table so that its two rows are the baseline for the check that a refused name adds
    // none.
    nit.btnNit1Get->click();
    ASSERT_EQ(nit.lvNit->topLevelItemCount(), 2);
    // Forgets the requests of the Get; from here on, a count above zero means that a refused name
    // was sent.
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
    // The two kinds of refusal are both covered: 33 letters are too long for the service name,
    // while the Cyrillic names hold characters their fields cannot carry. The cases keep message
    // ids and not texts, so the expected wording is looked up later, in the language then set.
    const Case cases[] = {
        {"service name", MsgId::ServiceName, MsgId::FmtFieldDoesNotFit, QString(33, 'S'),
         [&](const QString& typed) {
             // The answer is queued before the click, because the click opens the dialog and
             // returns only when it is closed. It reports acceptance without pressing the dialog's
             // button, so the refusal has to come from the page that takes the rows.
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
                 // Here the dialog's own OK does the checking. A refusal leaves it open with its
                 // result still at rejected, and returning that result ends it as cancelled.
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
        // Lives for one pass of the loop, so both the action and the expected text below are made
        // in Chinese.
        const ChineseCatalog chinese;
        // The script keeps the messages of all cases, so each case counts from where the last one
        // ended; exactly one new message is allowed.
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
    // Both pages have been or are about to be read, and those requests are dropped from the
    // counts, so the zeros checked at the end speak only of the refused numbers.
    Forget();
    IsdbNitOnAUnit isdbNit;
    HeadEndUnit& isdb = isdbNit.unit;
    TfmD89Nit& nit = isdbNit.nit;
    DialogScript dialogs;
    nit.btnNit1Get->click();
    isdb.device().clearReceived();
    // The entry as it was before editing. Each dialog case starts from a copy, and a refusal must
    // leave both PIDs equal to it.
    const TTransparentTransmitEntry kept{4, 0, 1, 0x100, 0x200};
    TTransparentTransmitEntry entry = kept;
    // What the operator is told when `edit` runs a PID pass dialog: the texts
    // it shows, and a refusal it leaves to its host to show.
    const auto told = [&dialogs](const std::function<bool()>& edit) {
        // A refusal can arrive in two ways, as a message shown or as a ConvertError thrown to the
        // host. Both end up in one list, so the cases need not know which dialog uses which.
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
        // The edit and the button are found by object name, which lets one helper serve dialogs of
        // unrelated classes. It must run before the dialog opens, since it only queues the answer.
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
        // The edit function and the field name are captured by value because they are parameters
        // that end with this call, while the closure is kept in the table. The rest are locals of
        // the test and outlive the table.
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
            // The old text is put back after the Set. Otherwise the bad transport stream id would
            // still stand on the page when the next case tries the network id on the same Set
            // button.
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
    // Covers text that is no number in several shapes, among them a prefix followed by a bad
    // digit, 0x1G, and one number that is too large: 123456789 read as hexadecimal needs 36 bits.
    // The field names are looked up here, in the language set while the table is built.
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
        // Joining the texts makes a missing message or a second one fail the comparison, not just
        // a wrong one.
        EXPECT_EQ(c.act(c.typed).join(u'|').toStdString(),
                  CatalogFormat(c.refusal, c.field, c.typed).toStdString());
        EXPECT_EQ(int(entry.oldPid), kept.oldPid);
        EXPECT_EQ(int(entry.newPid), kept.newPid);
    }
    // The counts were not cleared between cases, so one check here covers them all.
    EXPECT_EQ(SentCount(), 0u);
    EXPECT_EQ(isdb.device().receivedCount(), 0u);

    // A number the field holds is taken as typed.
    typeInto("edtNewPid", QStringLiteral("1FFE"));
    // Guards against a dialog that refuses everything: 1FFE is read as hexadecimal, and only the
    // output PID changes.
    entry = kept;
    EXPECT_TRUE(ds3.EditEntry(entry));
    EXPECT_EQ(int(entry.newPid), 0x1FFE);
    EXPECT_EQ(int(entry.oldPid), kept.oldPid);
}

// A hexadecimal number a dialog converts itself is refused under one name,
// the field's, whether its text is no number, has more digits than any field
// holds, or is a number beyond its field; a text a dialog refused as empty
// stays refused.
TEST(HexFieldRefusals, EveryRefusalOfATypedNumberNamesItsField)
{
    DialogScript dialogs;
    // What the operator is told: the texts shown and a refusal left to the host.
    const auto told = [&dialogs](const std::function<void()>& act) {
        // Notes how many messages were shown before, so that only the new ones are returned,
        // followed by the text of a thrown refusal.
        const qsizetype before = dialogs.messageTexts().size();
        QStringList texts;
        try {
            act();
        } catch (const ConvertError& error) {
            texts << error.message();
        }
        return dialogs.messageTexts().mid(before) + texts;
    };

    TfrmEditDesc desc;
    // Builds a closure for one field of the descriptor form: the member pointer picks the field to
    // type into, and the function reads the value back.
    const auto descriptor = [&desc](QString TfrmEditDesc::Fields::* field, unsigned (*read)(const TfrmEditDesc&)) {
        return [&desc, field, read](const QString& typed) {
            // The other fields hold good values, so a refusal can only concern the one replaced on
            // the next line.
            TfrmEditDesc::Fields fields{"9", {}, "B00", "101", "12"};
            fields.*field = typed;
            desc.Fill(fields);
            return read(desc);
        };
    };
    const auto tag = descriptor(&TfrmEditDesc::Fields::tag, [](const TfrmEditDesc& d) { return unsigned(d.Tag()); });
    const auto caPid =
        descriptor(&TfrmEditDesc::Fields::caPid, [](const TfrmEditDesc& d) { return unsigned(d.CaPid()); });

    TfrmCountry_region region;
    const auto regionRow = [&region](const QString& typed) {
        region.edtCountry_region_id->setText(typed);
        // The old row count is the index a new row would get. If the Add was refused there is no
        // item at that index, and the all-ones value says so.
        const int before = region.lvNit->topLevelItemCount();
        region.btnAdd->click();
        const QTreeWidgetItem* added = region.lvNit->topLevelItem(before);
        return added ? unsigned(TfrmCountry_region::RowOf(added)->countryRegionId) : ~0u;
    };

    TfmNitTree nit;
    nit.InitTree();
    // Just enough of a NIT for the paths used below: one section with a name and a single stream
    // that has a cable descriptor. Changing its shape would move the nodes those paths point to.
    NitSection section;
    section.networkId = 0x0ABC;
    NitDescriptor name;
    name.kind = NitDescriptor::Kind::NetworkName;
    name.name = "Metro";
    section.descriptors = {name};
    NitDescriptor cable;
    cable.kind = NitDescriptor::Kind::Cable;
    cable.cable = {474, 0, 3, 6.875, 0};
    section.streams = {NitTransportStream{0x0001, 0x0ABC, {cable}}};
    nit.Tree()->Clear();
    nit.Tree()->AddSection(section);
    const auto post = [&nit](std::initializer_list<int> path) {
        return [&nit, path](const QString& typed) {
            TTagTreeNode* node = nit.Tree()->Root();
            // Each number is a child index counted from the root: 0, 2, 0 ends at the transport
            // stream id, and the modulation lies further down below that node.
            for (int i : path)
                node = node ? node->GetItem(i) : nullptr;
            if (!node)
                return QStringLiteral("no such node");
            nit.Tree()->SetSelected(node);
            nit.edtValue->setText(typed);
            nit.btnPost->click();
            // The node's text is returned, so a caller can see what the post stored.
            return node->GetText();
        };
    };

    TfrmD78NitAdd isdb;
    const auto isdbEntry = [&isdb, &dialogs](QLineEdit* IsdbNitAddDialog::* edit) {
        return [&isdb, &dialogs, edit](const QString& typed) {
            dialogs.answerModal([edit, typed](QDialog& d) {
                auto& dialog = dynamic_cast<IsdbNitAddDialog&>(d);
                (dialog.*edit)->setText(typed);
                dialog.OKBtn->click();
                return d.result();
            });
            IsdbNitTsEntry entry{};
            // The all-ones value means the dialog was not accepted; no 16-bit id can equal it.
            return isdb.EditEntry(entry) ? unsigned(entry.transportStreamId) : ~0u;
        };
    };

    TfmDA0 da0{nullptr};
    const auto pidPass = [&da0, &dialogs](QLineEdit* PidPassDialogBase::* edit) {
        return [&da0, &dialogs, edit](const QString& typed) {
            dialogs.answerModal([edit, typed](QDialog& d) {
                auto& dialog = dynamic_cast<PidPassDialogBase&>(d);
                // All three numbers are filled with good values first and the chosen one is then
                // overwritten, so only the typed text can be refused.
                dialog.edtInChId->setText(QStringLiteral("1"));
                dialog.edtOldPid->setText(QStringLiteral("100"));
                dialog.edtNewPid->setText(QStringLiteral("200"));
                (dialog.*edit)->setText(typed);
                // Accepts without pressing the dialog's OK, so the conversion that refuses the
                // text runs in what follows the dialog.
                return int(QDialog::Accepted);
            });
            TTransparentTransmitEntry entry{};
            return da0.EditPidPassEntry(entry, true) ? unsigned(entry.oldPid) : ~0u;
        };
    };

    // The expected texts are written out in English and not built from the catalog, so a changed
    // wording or field name fails here. The action's return type is void, which lets closures that
    // return a number or a text share the table; their results are dropped.
    struct Case {
        const char* what;
        QString typed;
        QString refused;
        std::function<void(const QString&)> act;
    };
    const auto wide = QStringLiteral("123456789");
    // The typed texts are hexadecimal: 109 is 265, beyond the 255 of one byte, and 10000 is 65536,
    // one more than 16 bits hold. The nine digits need 36 bits, too wide for any field here, and
    // must still be refused under the field's name.
    const Case cases[] = {
        {"descriptor tag, nine digits", wide,
         "descriptor_tag 123456789 does not fit its field; nothing was stored or sent.", tag},
        {"descriptor tag, beyond its byte", "109",
         "descriptor_tag 109 does not fit its field; nothing was stored or sent.", tag},
        {"CA PID, no number", "1G", "CA_PID: '1G' is not a valid integer value", caPid},
        {"region id, no number", "x", "Country region id: 'x' is not a valid integer value", regionRow},
        {"NIT tree TS id, nine digits", wide,
         "TS ID 123456789 does not fit its 16-bit field (0 to 65535); nothing was sent or saved.", post({0, 2, 0})},
        {"NIT tree TS id, beyond 16 bits", "10000",
         "TS ID 10000 does not fit its 16-bit field (0 to 65535); nothing was sent or saved.", post({0, 2, 0})},
        {"NIT tree modulation, nine digits", wide,
         "modulation 123456789 does not fit its field; nothing was stored or sent.", post({0, 2, 0, 1, 0, 2})},
        {"NIT tree modulation, no number", "XYZ", "modulation: 'XYZ' is not a valid integer value",
         post({0, 2, 0, 1, 0, 2})},
        {"ISDB NIT TS id, nine digits", wide,
         "transport_stream_id(0x) 123456789 does not fit its field; nothing was stored or sent.",
         isdbEntry(&IsdbNitAddDialog::edtTransport_stream_id)},
        {"ISDB NIT area code, no number", "XYZ", "Area Code(0x): 'XYZ' is not a valid integer value",
         isdbEntry(&IsdbNitAddDialog::edtAreaCode)},
        {"DA0 PID pass, input PID no number", "XYZ", "Input PID(0x): 'XYZ' is not a valid integer value",
         pidPass(&PidPassDialogBase::edtOldPid)},
        {"DA0 PID pass, output PID empty", "", "Output PID(0x): '' is not a valid integer value",
         pidPass(&PidPassDialogBase::edtNewPid)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(told([&] { c.act(c.typed); }).join(u'|').toStdString(), c.refused.toStdString());
    }

    // A number its field holds is taken as typed, and nothing is told.
    const auto taken = [&told](const std::function<unsigned()>& act) {
        // Starts at a value no field can hold, so an action that throws before assigning cannot
        // pass for a number taken.
        unsigned value = ~0u;
        EXPECT_EQ(told([&] { value = act(); }).join(u'|').toStdString(), "");
        return value;
    };
    // FF, 1FFF and FFFF are the largest values of a byte, a 13-bit PID and a 16-bit id, so the
    // limits are shown to be inclusive.
    EXPECT_EQ(taken([&] { return tag("FF"); }), 0xFFu);
    EXPECT_EQ(taken([&] { return caPid("1FFF"); }), 0x1FFFu);
    EXPECT_EQ(taken([&] { return regionRow("9"); }), 9u);
    EXPECT_EQ(taken([&] { return isdbEntry(&IsdbNitAddDialog::edtTransport_stream_id)("FFFF"); }), 0xFFFFu);
    EXPECT_EQ(taken([&] { return pidPass(&PidPassDialogBase::edtOldPid)("1FFF"); }), 0x1FFFu);
    // The tree gives back a node's text and not a number, so the value is checked in the form it
    // is displayed.
    QString posted;
    EXPECT_EQ(told([&] { posted = post({0, 2, 0})("FFFF"); }).join(u'|').toStdString(), "");
    EXPECT_EQ(posted, "transport_stream_id: 0xFFFF");
}

}  // namespace
}  // namespace vek::test
