/*
 * Supplies the block exchange description, the key filter and the small widget builders from which
 * the family's frames are put together; no state is kept between calls.
 */
#include "devices/mux/TransMuxControls.h"

#include "widgets/NamedWidgets.h"
#include "widgets/RadioGroup.h"

#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>

namespace vek {

BlockExchange TransMuxBlockExchange(u8 type, std::size_t size)
{
    return {.getRequest = {0x47, type, 0x03},
            .setHeader = {0x47, type, 0x04},
            .blockSize = size,
            .order = ByteOrder::LittleEndian,
            .getTimeoutMs = 3000,
            .setTimeoutMs = 3000};
}

// With "12" in the edit a point is accepted; with an empty edit or "1.5" it is refused.
bool TransMuxDecimalKey(const QLineEdit* edit, QChar c)
{
    if (c.isDigit() || c == QLatin1Char('\b'))
        return true;
    const QString text = edit->text();
    return c == QLatin1Char('.') && !text.isEmpty() && !text.contains(QLatin1Char('.'));
}

RadioGroup* NewTransMuxRadioGroup(const char* name)
{
    auto* group = Named(new RadioGroup, name);
    group->setColumns(2);
    return group;
}

int AddLabelledRows(QGridLayout* grid, std::initializer_list<LabelledControl> rows)
{
    int row = 0;
    for (const LabelledControl& r : rows) {
        grid->addWidget(new QLabel(QString::fromLatin1(r.label)), row, 0);
        // The increment belongs to the second call, so label and control share a row; after three
        // pairs the result is 3.
        grid->addWidget(r.control, row++, 1);
    }
    return row;
}

}  // namespace vek
