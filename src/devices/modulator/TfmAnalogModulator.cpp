/*
 * Drives an analog modulator over a serial link, with a timer poll that fills the readings and
 * buttons that change one setting at a time. Most buttons go through RunSet: dialog, conversion to
 * bytes, one exchange, then a read-back. The poll asks for the status first and goes on to the
 * other readings once that has come. Both use link_ and deviceAddress_, and a method that opens
 * the port must close it on every way out. An overflow or a port that took nothing ends a
 * sequence, while an unusable reply to a later read leaves just its own labels unchanged.
 */
#include "devices/modulator/TfmAnalogModulator.h"

#include "core/AnalogModFrames.h"
#include "core/DecimalText.h"
#include "core/Registry.h"
#include "frames/TMainInterface.h"
#include "platform/CatalogText.h"
#include "platform/DialogGate.h"
#include "platform/ReplyWait.h"
#include "widgets/NamedWidgets.h"
#include "widgets/dialogs/ParameterCheck.h"
#include "widgets/dialogs/TAboutBox6.h"
#include "widgets/dialogs/TAboutBox7.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QSpinBox>
#include <QTimer>

namespace vek {

namespace {

using Bytes = std::vector<std::uint8_t>;

QString AnalogNumber(double value) { return QString::fromStdString(FormatDecimal(value)); }
// Frequencies are held as whole hundredths of a MHz: 48025 is shown as 480.25 MHz.
QString AnalogMhz(std::uint32_t hundredths) { return AnalogNumber(hundredths / 100.0) + " MHz"; }
// The code counts half-dB steps down from -8 dB: 0 gives -8 dB, 4 gives -10 dB and 28 gives -22
// dB.
QString AnalogAvText(int code) { return AnalogNumber(-(code * 0.5 + 8)) + " dB"; }

// Wraps a code as a one-byte payload. A missing code stays missing, which RunSet takes as a text
// to refuse.
std::optional<Bytes> AnalogOneByte(std::optional<std::uint8_t> code)
{
    return code ? std::optional<Bytes>(Bytes{*code}) : std::nullopt;
}

// Works on a copy of the label's palette and gives it back, so other labels keep their colour.
// Without red the colour comes from the default palette, which undoes an earlier red.
void PaintAnalog(QLabel* label, bool red)
{
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, red ? QColor(Qt::red) : QPalette().color(QPalette::WindowText));
    label->setPalette(palette);
}

}  // namespace

// One set button: prompt and dialog kind, the request, the exchange's numbers,
// and what the set row and the read-back do.
struct TfmAnalogModulator::SetCommand {
    QString prompt;
    ParameterKind kind;
    std::uint8_t code;
    // Turns the typed text into the request's data. nullopt refuses the text before the port is
    // opened.
    std::function<std::optional<Bytes>(const QString&)> data;
    int q, r;
    QLabel* setRow;
    // Gets both the typed text and the bytes sent, so a row can show the operator's own words or
    // the value as it was encoded.
    std::function<QString(const QString&, const Bytes&)> setText;
    // Chooses what is read after an acknowledged set: status and carriers, or serial number and
    // date code.
    bool channelReadBack;      // else identity
    // Clears the set row when the request was written but no acknowledgement came. An overflow or
    // a port that took nothing leaves the row alone.
    bool emptyWithoutAck;
};

TfmAnalogModulator::TfmAnalogModulator(QWidget* owner) : TfmDev(owner)
{
    DevType = 10;
    BuildContent([this] { BuildControls(); });
    // The serial poll replaces the base tick: no online registry, no hooks.
    Timer1->disconnect();
    Timer1->setInterval(kPollMs);
    // Must follow disconnect(), which would drop this connection as well.
    ConnectPollTimer(Timer1, this, [this] { PollStatus(); });
}

// Creates the widgets that the member pointers refer to, so nothing may touch those pointers
// before it has run. The local helpers take the label pointers by reference and fill them in.
void TfmAnalogModulator::BuildControls()
{
    auto* grid = new QGridLayout(this);
    GroupBox29 = NewNamed<QGroupBox>(this, "GroupBox29");
    GroupBox35 = NewNamed<QGroupBox>(this, "GroupBox35");
    grid->addWidget(GroupBox29, 0, 0);
    grid->addWidget(GroupBox35, 1, 0);

    auto* setGrid = new QGridLayout(GroupBox29);
    const auto button = [&](const char* name, int column, QLabel*& label, const char* labelName) {
        QPushButton* b = NamedButton(GroupBox29, name, "");
        label = NamedLabel(GroupBox29, labelName);
        setGrid->addWidget(b, 0, column);
        setGrid->addWidget(label, 1, column);
        return b;
    };
    SpeedButton9 = button("SpeedButton9", 0, Label48, "Label48");
    SpeedButton12 = button("SpeedButton12", 1, Label55, "Label55");
    SpeedButton13 = button("SpeedButton13", 2, Label107, "Label107");
    SpeedButton15 = button("SpeedButton15", 3, Label109, "Label109");
    SpeedButton16 = button("SpeedButton16", 4, Label110, "Label110");
    SpeedButton17 = button("SpeedButton17", 5, Label49, "Label49");
    SpeedButton18 = button("SpeedButton18", 6, Label143, "Label143");
    SpeedButton19 = button("SpeedButton19", 7, Label144, "Label144");

    auto* readGrid = new QGridLayout(GroupBox35);
    // A name's position here is its index in labelCaptions_, and ShowCaptions fills the texts by
    // the same index. The two arrays must keep the same order and length.
    const char* captionNames[13] = {"Label116", "Label119", "Label118", "Label124", "Label122", "Label126", "Label149",
                                    "Label150", "Label151", "Label145", "Label147", "Label152", "Label153"};
    for (int i = 0; i < 13; ++i)
        labelCaptions_[i] = NamedLabel(GroupBox35, captionNames[i]);
    // A null caption is for values that carry their caption in their own text, such as "IF_Str
    // ... MHz".
    const auto row = [&](int r, QLabel* caption, QLabel*& value, const char* name) {
        value = NamedLabel(GroupBox35, name);
        if (caption)
            readGrid->addWidget(caption, r, 0);
        readGrid->addWidget(value, r, 1);
    };
    row(0, labelCaptions_[0], Label117, "Label117");
    row(1, labelCaptions_[1], Label120, "Label120");
    row(2, labelCaptions_[2], Label121, "Label121");
    // Rows do not follow the caption index: caption 4, "A/V - DAT", stands in row 3 and caption 3,
    // "Audio-DAT", in row 4.
    row(3, labelCaptions_[4], Label123, "Label123");
    row(4, labelCaptions_[3], Label125, "Label125");
    row(5, labelCaptions_[5], Label127, "Label127");
    row(6, nullptr, Label132, "Label132");
    row(7, nullptr, Label131, "Label131");
    row(8, nullptr, Label133, "Label133");
    row(9, labelCaptions_[9], Label146, "Label146");
    row(10, labelCaptions_[10], Label148, "Label148");
    row(11, labelCaptions_[12], Label129, "Label129");
    row(12, labelCaptions_[8], Label130, "Label130");
    row(13, labelCaptions_[11], Label128, "Label128");
    readGrid->addWidget(labelCaptions_[6], 14, 0);
    readGrid->addWidget(labelCaptions_[7], 15, 0);
    const auto spin = [&](const char* name, int r, int column, int value) {
        auto* s = NewNamed<QSpinBox>(GroupBox35, name);
        // QSpinBox clamps to its range, so a stored bound of 300 would be shown as 255 and written
        // back as 255 on closing.
        s->setRange(0, 255);
        s->setValue(value);
        readGrid->addWidget(s, r, column);
        return s;
    };
    edtAttLo = spin("edtAttLo", 1, 2, 0);
    edtAttHi = spin("edtAttHi", 1, 3, 16);
    edtAudioLo = spin("edtAudioLo", 4, 2, 0);
    edtAudioHi = spin("edtAudioHi", 4, 3, 16);

    const auto on = [this](QPushButton* b, std::function<void()> fn) { connect(b, &QPushButton::clicked, this, fn); };
    on(SpeedButton9, [this] { SetAddressClick(); });
    on(SpeedButton17, [this] { ChoosePortClick(); });
    on(SpeedButton12, [this] {
        RunSet({"Frequency  ", ParameterKind::Frequency, 0x91,
                [](const QString& t) { return AnalogFrequencyData(t.toStdString()); }, 15, 15, Label55,
                [](const QString&, const Bytes& d) {
                    // The four bytes come high byte first: 00 00 BB 99 is 48025, shown as 480.25
                    // MHz. The casts keep the upper shifts out of signed int, where a high bit in
                    // d[0] would overflow.
                    return AnalogMhz(std::uint32_t(d[0]) << 24 | std::uint32_t(d[1]) << 16 | d[2] << 8 | d[3]);
                },
                true, true});
    });
    on(SpeedButton13, [this] {
        RunSet({"RF ATT Data(0--16)  ", ParameterKind::RfAtt, 0x92,
                [](const QString& t) { return AnalogOneByte(AnalogAttenuationCode(t.toStdString())); },
                12, 12, Label107, [](const QString& t, const Bytes&) { return t + " dB"; }, true, true});
    });
    on(SpeedButton15, [this] {
        RunSet({"Audio Data(0--100)  ", ParameterKind::Audio, 0x94,
                [](const QString& t) -> std::optional<Bytes> {
                    bool ok = false;
                    const int v = t.toInt(&ok);
                    // The value has to fit one data byte: 255 goes out as FF, while 256 or a text
                    // that is no integer sends nothing.
                    if (!ok || v < 0 || v > 255)
                        return std::nullopt;
                    return Bytes{static_cast<std::uint8_t>(v)};
                },
                10, 10, Label109, [](const QString& t, const Bytes&) { return t + " KHz"; }, true, true});
    });
    on(SpeedButton16, [this] {
        RunSet({"A/V Data(-8 ~ -22)  ", ParameterKind::AvLevel, 0x95,
                [](const QString& t) { return AnalogOneByte(AnalogAvCode(t.toStdString())); },
                10, 10, Label110, [](const QString&, const Bytes& d) { return AnalogAvText(d[0]); }, true, true});
    });
    // The serial number and date code belong to the identity group, so the first false reads those
    // two back. The second keeps the row's text when no acknowledgement comes.
    on(SpeedButton18, [this] {
        RunSet({"P/N-DAT  ", ParameterKind::SerialNumber, 0x19,
                [](const QString& t) -> std::optional<Bytes> { return AnalogSerialData(t.toStdString()); }, 30, 30,
                Label143, [](const QString& t, const Bytes&) { return t; }, false, false});
    });
    on(SpeedButton19, [this] {
        RunSet({"Date Code(2004-11-14) ", ParameterKind::DateCode, 0x1B,
                [](const QString& t) -> std::optional<Bytes> { return AnalogDateData(t.toStdString()); }, 30, 30,
                Label144, [](const QString& t, const Bytes&) { return t; }, false, false});
    });
}

// For this device the ip text carries a decimal address on the serial line, and the port is not
// used. " 12 " sets address 12; a dotted address is no integer and changes nothing.
void TfmAnalogModulator::SetAddress(const std::string& ip, int /*port*/)
{
    TfmDev::SetAddress(ip, 0);
    bool ok = false;
    const int address = QString::fromStdString(ip).trimmed().toInt(&ok);
    // A text that is no decimal integer keeps the address we had.
    if (ok)
        deviceAddress_ = address;
}

void TfmAnalogModulator::LoadCaptions()
{
    AnalogModLink::CreateDefaultPaths();
    link_.ReadPathSetting();
    RegistryStore& store = Registry();
    // A bound missing from the registry is written with its fallback at once, so both entries
    // exist after the first load.
    const auto bound = [&store](const char* name, int fallback) {
        if (auto v = store.readInt(kAnalogModulatorGroup, name))
            return *v;
        store.writeInt(kAnalogModulatorGroup, name, fallback);
        return fallback;
    };
    attLo_ = bound("AttLo", 0);
    attHi_ = bound("AttHi", 16);
    // When AfterContent takes the call, the captions are left to it. Otherwise they are shown
    // here.
    if (AfterContent([this] { ShowCaptions(); }))
        return;
    ShowCaptions();
}

void TfmAnalogModulator::ShowCaptions()
{
    const std::pair<QPushButton*, const char*> buttons[] = {
        {SpeedButton9, "Address ID"}, {SpeedButton12, "Frequency"}, {SpeedButton13, "RF_ATT"},
        {SpeedButton15, "Audio-DAT"}, {SpeedButton16, "A/V-DAT"},   {SpeedButton17, "COM"},
        {SpeedButton18, "P/N-DAT"},   {SpeedButton19, "Date Code"}};
    for (const auto& [b, text] : buttons)
        b->setText(QString::fromLatin1(text));
    // Indexed like captionNames in BuildControls. Entries 6 and 7 have no value label beside them.
    const char* captions[13] = {"Frequency", "RF_ATT",      "RF_Output",          "Audio-DAT",   "A/V - DAT",
                                "Video-DAT", "CH Data    ", "Equipment    ",     "Equipment Infor    ",
                                "P/N-DAT    ", "Date Code", "Version    ",       "SMC Type    "};
    for (int i = 0; i < 13; ++i)
        labelCaptions_[i]->setText(QString::fromLatin1(captions[i]));
    labelCaptions_[11]->hide();
    Label132->setText("IF_Str");
    Label131->setText("VideoCarrier  ");
    Label133->setText("AudioCarrier  ");
    GroupBox29->setTitle("Setting Parameters");
    GroupBox35->setTitle("Read Parameters");

    // Replaces the starting values from BuildControls with the stored bounds. The audio bounds
    // have no stored value and keep theirs.
    edtAttLo->setValue(attLo_);
    edtAttHi->setValue(attHi_);
}

// The device is probed over the serial link, so the port number plays no part.
bool TfmAnalogModulator::CheckDeviceType(const std::string& ip, int /*port*/) { return link_.Probe(ip); }

void TfmAnalogModulator::OnMainClose()
{
    if (!ContentBuilt())
        return;  // never opened: the stored bounds stand
    // Only the two attenuation bounds are stored; the audio bounds start afresh with the next
    // frame.
    Registry().writeInt(kAnalogModulatorGroup, "AttLo", edtAttLo->value());
    Registry().writeInt(kAnalogModulatorGroup, "AttHi", edtAttHi->value());
    Registry().sync();
}

// Sends a request without data and checks the reply against the length m. The result has three
// cases: data, nullopt with overflow false for one unusable reply, and nullopt with overflow true,
// after which the caller must stop its sequence.
std::optional<Bytes> TfmAnalogModulator::Read(std::uint8_t command, int m, int limit, bool& overflow)
{
    const auto x = link_.Exchange(deviceAddress_, command, {}, limit, limit);
    // A port that took nothing ends the sequence as an overflow does: the
    // next request would wait for it again.
    overflow = x.overflow || x.notWritten;
    if (overflow)
        return std::nullopt;
    if (auto data = AnalogReadReplyData(x.reply, m))
        return data;
    // The version's data length is not fixed: 9 or 10 bytes.
    if (command == 0x17)
        return AnalogReadReplyData(x.reply, m + 1);
    return std::nullopt;
}

// Text is converted before the port is opened, so a refused entry causes no traffic. The port
// stays open through the read-back, which runs its own exchanges on it, and is closed once at the
// end.
void TfmAnalogModulator::RunSet(const SetCommand& command)
{
    const auto typed = TAboutBox7::Ask(static_cast<int>(command.kind), command.prompt, QString(), this);
    if (!typed)
        return;
    const auto data = command.data(*typed);
    if (!data) {
        ShowMessageBox({.title = {}, .text = CatalogText(MsgId::SettingError), .icon = QMessageBox::Warning});
        return;
    }
    if (!link_.OpenPort(true))
        return;
    const auto x = link_.Exchange(deviceAddress_, command.code, *data, command.q, command.r);
    if (x.notWritten)
        TellNotWritten();
    // The set row changes only on an acknowledgement, and before the read-back, so it holds the
    // new value even when that read fails.
    if (!x.overflow && IsAnalogAck(x.reply)) {
        command.setRow->setText(command.setText(*typed, *data));
        if (command.channelReadBack)
            ReadBackChannel();
        else
            ReadBackIdentity();
    } else if (!x.overflow && !x.notWritten && command.emptyWithoutAck) {
        command.setRow->clear();
    }
    link_.ClosePort();
}

// Needs the port open. Returns false only when the status read overflowed or could not be written;
// an unusable status is told to the operator and gives true.
bool TfmAnalogModulator::ReadBackChannel()
{
    bool overflow = false;
    const auto status = Read(0x04, 10, 30, overflow);
    if (overflow)
        return false;
    if (!status) {
        ShowMessageBox({.title = {}, .text = CatalogText(MsgId::ToReadFalse), .icon = QMessageBox::Warning});
        return true;
    }
    // Both flags are false, so the read column changes while the set rows and the colours stay as
    // they are.
    ShowStatus(*status, false, false);
    if (const auto carriers = Read(0x9F, 19, 30, overflow))
        ShowCarriers(*carriers);
    return true;
}

// Needs the port open. The date code is asked for only after a usable serial number.
void TfmAnalogModulator::ReadBackIdentity()
{
    bool overflow = false;
    const auto pn = Read(0x18, 17, 30, overflow);
    if (overflow)
        return;
    if (!pn) {
        ShowMessageBox({.title = {}, .text = CatalogText(MsgId::ToReadFalse), .icon = QMessageBox::Warning});
        return;
    }
    // Byte 0 of the data is skipped and the 16 after it are the serial number, so all 17 bytes
    // asked for must be there. The date code likewise skips one byte and takes ten.
    Label146->setText(QString::fromStdString(AnalogSerialText(std::span(*pn).subspan(1, 16))));
    if (const auto date = Read(0x1A, 11, 30, overflow))
        Label148->setText(QString::fromStdString(AnalogDateText(std::span(*date).subspan(1, 10))));
}

void TfmAnalogModulator::SetAddressClick()
{
    const auto typed = TAboutBox7::Ask(static_cast<int>(ParameterKind::Address), "Address(0-255)  ", QString(), this);
    if (!typed)
        return;
    // Must come before SendAddress, which takes the new address from this label.
    Label48->setText(*typed);
    if (!link_.OpenPort(true))
        return;
    SendAddress();
    link_.ClosePort();
}

// Expects the port open and the new address in Label48.
void TfmAnalogModulator::SendAddress()
{
    QString text = Label48->text();
    text.remove('\r').remove('\n');
    const int address = text.toInt();
    // Low byte first: address 200 goes out as C8 00.
    const Bytes data{static_cast<std::uint8_t>(address & 0xFF), static_cast<std::uint8_t>((address >> 8) & 0xFF)};
    // The request still goes to the old address; deviceAddress_ changes only after the
    // acknowledgement, so a failed change leaves the frame talking to the unit as before.
    const auto x = link_.Exchange(deviceAddress_, 0x48, data, 11, 11);
    if (!x.overflow && IsAnalogAck(x.reply)) {
        // The main window's row is updated only when there is a main interface.
        if (MainInterface())
            MainInterface()->SetAddressRow(Label48->text());
        deviceAddress_ = address;
        return;
    }
    Label48->clear();
    if (x.notWritten)
        TellNotWritten();
    else
        ShowMessageBox({.title = {}, .text = CatalogText(MsgId::SettingError), .icon = QMessageBox::Warning});
}

void TfmAnalogModulator::TellNotWritten()
{
    ShowMessageBox({.title = {}, .text = CatalogText(MsgId::SerialPortTookNothing), .icon = QMessageBox::Warning});
}

void TfmAnalogModulator::ChoosePortClick()
{
    const QString port = TAboutBox6::ChoosePort(this);
    link_.ChoosePort(port.toStdString());
    Label49->setText(port);
}

// Shows one status reply in the read column. Data that cannot be decoded changes no label.
// toSetRow copies the values to the set rows as well, and coloured marks the ones out of bounds;
// PollStatus asks for both, ReadBackChannel for neither.
void TfmAnalogModulator::ShowStatus(std::span<const std::uint8_t> data, bool toSetRow, bool coloured)
{
    const auto s = DecodeAnalogStatus(data);
    if (!s)
        return;
    // Attenuation comes in half-dB steps: 25 is 12.5 dB.
    const double attDb = s->attenuation * 0.5;
    Label117->setText(AnalogMhz(s->frequency));
    Label120->setText(AnalogNumber(attDb) + " dB");
    Label121->setText(s->outputFlag == 1 ? "Low" : "Normal");
    Label123->setText(AnalogAvText(s->avCode));
    Label125->setText(QString::number(s->audio) + " KHz");
    // Depth counts tenths of a percent, so 875 is shown as 87.5 %. Zero is shown as a missing
    // signal instead of 0 %.
    Label127->setText(s->depth == 0 ? QString("No Signal & Input") : AnalogNumber(s->depth * 0.1) + " %");
    if (toSetRow) {
        Label55->setText(Label117->text());
        Label107->setText(Label120->text());
        Label110->setText(Label123->text());
        Label109->setText(Label125->text());
    }
    if (coloured) {
        // The bounds themselves are allowed: with 0 and 16, an attenuation of 16 dB keeps the
        // normal colour and 16.5 dB turns red. The audio check below treats its bounds the same
        // way.
        PaintAnalog(Label120, edtAttLo->value() > attDb || edtAttHi->value() < attDb);
        PaintAnalog(Label121, s->outputFlag == 1);
        PaintAnalog(Label125, !(edtAudioLo->value() <= s->audio && s->audio <= edtAudioHi->value()));
        PaintAnalog(Label127, s->depth == 0);
    }
}

void TfmAnalogModulator::ShowCarriers(std::span<const std::uint8_t> data)
{
    const auto c = DecodeAnalogCarriers(data);
    if (!c)
        return;
    // These labels hold caption and value in one text, so the caption is written again with each
    // new value.
    Label132->setText("IF_Str   " + QString::fromLatin1(c->ifText.c_str()) + " MHz");
    Label131->setText("VideoCarrier   " + AnalogMhz(c->video));
    Label133->setText("AudioCarrier   " + AnalogMhz(c->audio));
}

// Runs on each timer tick. A port that does not open ends the tick without touching the readings
// or the failure count.
void TfmAnalogModulator::PollStatus()
{
    if (!link_.OpenPort(false))
        return;
    // Send and ReadReply are called separately here, unlike in Read, because the time-outs have to
    // change between the write and the reply.
    const AnalogModLink::Sent sent = link_.Send(deviceAddress_, 0x04, {}, 35);
    if (sent == AnalogModLink::Sent::Overflow) {
        link_.ClosePort();
        return;
    }
    // The status reads have their own short time-outs, set after the write.
    // A port that took nothing counts as a status not read.
    link_.UseStatusTimeouts();
    const auto status =
        sent == AnalogModLink::Sent::Written ? AnalogReadReplyData(link_.ReadReply(35), 10) : std::nullopt;
    if (!status) {
        // Only the first failure in a row clears the labels. Later ones just count, so a text a
        // set button shows in the meantime is not wiped by the next failed poll.
        if (pollFailures_ == 0)
            ClearReadings();
        ++pollFailures_;
        link_.ClosePort();
        return;
    }
    ShowStatus(*status, true, true);

    // One further read of the poll: the command, the length handed to Read, and what to do with
    // the data.
    struct Step {
        std::uint8_t command;
        int m;
        std::function<void(const Bytes&)> show;
    };
    const auto chars = [](const Bytes& d, int offset, int count) {
        return QString::fromLatin1(AnalogCharacters(d, offset, count).c_str());
    };
    // The lengths must cover what the handlers index: 0x1E asks for 3 bytes because its handler
    // takes d[2], and 0x17 asks for 9 to take 8 characters from offset 1.
    const Step steps[] = {
        {0x9F, 19, [this](const Bytes& d) { ShowCarriers(d); }},
        {0x17, 9, [this, chars](const Bytes& d) { Label128->setText(chars(d, 1, 8)); }},
        {0x9E, 17, [this, chars](const Bytes& d) { Label130->setText(chars(d, 1, 15)); }},
        {0x1E, 3, [this](const Bytes& d) { Label129->setText(QString::number(d[2])); }},
        {0x18, 17,
         [this](const Bytes& d) {
             // The read column is filled first, then its text is copied to the set row, so both
             // show the same serial number.
             Label146->setText(QString::fromStdString(AnalogSerialText(std::span(d).subspan(1, 16))));
             Label143->setText(Label146->text());
         }},
        {0x1A, 11,
         [this](const Bytes& d) {
             Label148->setText(QString::fromStdString(AnalogDateText(std::span(d).subspan(1, 10))));
             Label144->setText(Label148->text());
         }},
    };
    for (const Step& step : steps) {
        bool overflow = false;
        const auto data = Read(step.command, step.m, 35, overflow);
        // An overflow ends the poll and skips the reads still to come. pollFailures_ is not
        // touched on this way out.
        if (overflow) {
            link_.ClosePort();
            return;
        }
        // An unusable reply leaves that step's labels as they were, and the next step still runs.
        if (data)
            step.show(*data);
    }
    Label49->setText(QString::fromStdString(link_.PortName()));
    Label48->setText(QString::number(deviceAddress_));
    // Resetting the count lets the next failed poll clear the labels again.
    pollFailures_ = 0;
    link_.ClosePort();
}

// Empties the set rows together with the readings, as a good poll fills both.
void TfmAnalogModulator::ClearReadings()
{
    for (QLabel* label : {Label148, Label146, Label130, Label129, Label128, Label127, Label125, Label123, Label121,
                          Label120, Label117, Label144, Label143, Label110, Label109, Label107, Label49, Label48,
                          Label55})
        label->clear();
    // These three go back to their bare captions; clearing them would take the caption away too.
    Label131->setText("VideoCarrier");
    Label132->setText("IF_Str");
    Label133->setText("AudioCarrier");
}

}  // namespace vek
