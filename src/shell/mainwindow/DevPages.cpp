/*
 * Builds the main window's hidden device pages and keeps three records in step: the tab page, the
 * frame table and the list of types offered in the equipment dialogs. CreateBuiltinDevPage and
 * CreateRegisteredDevPage check the type, then go through CreateTypePage to CreateDevPage; a page
 * that cannot be prepared or entered in the table is deleted with its frame. The Created flag of a
 * registered type decides whether a later selection builds its page.
 */
#include "shell/mainwindow/DevPages.h"

#include "core/DeviceTypeNames.h"
#include "frames/DevFrameTable.h"
#include "shell/mainwindow/TPageControl.h"

#include <QVBoxLayout>

#include <stdexcept>

namespace vek {

// The code is written in hexadecimal with at least two digits, so 87 gives "TabDev57" and 11 gives
// "TabDev0B"; toUpper applies to the digits alone.
QString DevPageName(int enablingCode)
{
    switch (enablingCode) {
    case 10: case 14: case 16: case 17: case 83: case 84: case 85: case 21:
        return QStringLiteral("Tab%1").arg(enablingCode);
    default:
        return QStringLiteral("TabDev") + QStringLiteral("%1").arg(enablingCode, 2, 16, QChar('0')).toUpper();
    }
}

const std::vector<TBuiltinDevPage>& BuiltinDevPages()
{
    static const std::vector<TBuiltinDevPage> pages = {
        {10, 10, "Analog Modulator"},
        {14, 14, "Ip Gateway"},
        {83, 18, "DVB-T Modulator"},
        {84, 19, "DMB-TH Modulator"},
        {85, 20, "SFN Adapter"},
        {21, 21, "IP Encoder"},
        {87, 87, "New 4in1 Encoder"},
        {23, 23, "DS3 QAM Modulator"},
        {89, 89, "Ip Decoder"},
        {96, 96, "12 In 2 Out IP Multiplexer"},
        {97, 97, "High Definition Encoder"},
    };
    return pages;
}

int BuiltinFrameCode(int enablingCode)
{
    for (const TBuiltinDevPage& page : BuiltinDevPages()) {
        if (page.EnablingCode == enablingCode)
            return page.FrameCode;
    }
    return enablingCode;
}

void CreateDevPage(const QString& text, TfmDev*& frame, TTabSheet*& page, const TDevPageHost& host,
                   const DevFrameFactory& factory)
{
    TPageControl* pages = host.PageControl1;
    // Hidden while the page is built, so the half-built page never paints.
    // Before the window is shown nothing paints, and showing the control
    // again would only make Qt polish every page built so far.
    const bool onScreen = pages->isVisible();
    if (onScreen)
        pages->hide();
    page = pages->AddPage(QString(), text);
    try {
        frame = factory(page);
        if (!frame)
            throw std::runtime_error("the frame factory made no frame");
        // The page must own the frame: the error paths delete only the page and rely on Qt's
        // parent ownership to take the frame along.
        if (frame->parentWidget() != page)
            frame->setParent(page);
        frame->SetAddress("127.0.0.1", 0);
        frame->LoadCaptions();
        frame->SetActive(false);
        frame->SetImageList(host.ImageList2);

        auto* layout = new QVBoxLayout(page);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->addWidget(frame);
    } catch (...) {
        // All or nothing: a frame that fails while it is prepared goes with
        // its page, so the next selection can try again.
        delete page;  // the frame with it
        page = nullptr;
        frame = nullptr;
        if (onScreen)
            pages->show();
        throw;
    }
    if (onScreen)
        pages->show();
}

namespace {

TfmDev* CreateTypePage(const TDevPageHost& host, int devType, const QString& text,
                       const DevFrameFactory& factory)
{
    TfmDev* frame = nullptr;
    TTabSheet* page = nullptr;
    CreateDevPage(text, frame, page, host, factory);
    page->SetCaption(text);
    page->setObjectName(DevPageName(devType));
    page->SetTabVisible(false);
    // Entered last, once name and caption are set; a frame the table refuses is destroyed with its
    // page before the throw.
    if (!AddDevFrame(frame, devType)) {
        delete page;  // no page outside the frame table
        throw std::runtime_error("the frame table is full");
    }
    return frame;
}

}  // namespace

TfmDev* CreateBuiltinDevPage(const TDevPageHost& host, int devType, const QString& text,
                             const DevFrameFactory& factory)
{
    if (!IsDevTypeEnabled(devType))
        return nullptr;
    TfmDev* frame = CreateTypePage(host, devType, text, factory);
    // Reached only when the page exists, so a throw above leaves the type out of the equipment
    // dialogs.
    AddDevType(text.toStdString(), devType);
    return frame;
}

TfmDev* CreateRegisteredDevPage(const TDevPageHost& host, int devType, const QString& text,
                                const DevFrameFactory& factory)
{
    if (!IsDevTypeEnabled(devType))
        return nullptr;
    return CreateTypePage(host, devType, text, factory);
}

void CreateRegisteredDevPages(const TDevPageHost& host)
{
    TDevInfos& infos = DevInfos();
    for (int i = 0; i < infos.Count(); ++i) {
        TDevInfo& info = infos.At(i);
        if (!IsDevTypeEnabled(info.DevType))
            continue;
        // Deferred types are offered here too, before they have a page; CreateDeferredDevPage
        // builds it on the first selection.
        AddDevType(info.DisplayText.toStdString(), info.DevType);
        if (!info.Deferred) {
            CreateRegisteredDevPage(host, info.DevType, info.DisplayText, info.Factory);
            info.Created = true;
        }
    }
}

void CreateDeferredDevPage(const TDevPageHost& host, int devType)
{
    TDevInfo* info = FindDevInfo(devType);
    if (!info || info->Created)
        return;
    CreateRegisteredDevPage(host, devType, info->DisplayText, info->Factory);
    // Set after the call, so a throw leaves it false and the next selection tries again. A type
    // that is not enabled gets no page but is marked as well, and is not tried again.
    info->Created = true;
}

void RemoveFailedDevPage(TfmDev* frame, int devType)
{
    // Withdrawn before the delete so that the frame table never holds a dangling pointer.
    WithdrawDevFrame(frame);
    if (TDevInfo* info = FindDevInfo(devType))
        info->Created = false;
    // The cast gives null when the frame sits on something other than a tab page; then the frame
    // alone is deleted.
    QWidget* page = qobject_cast<TTabSheet*>(frame->parentWidget());
    delete (page ? page : frame);  // the page takes its frame with it
}

}  // namespace vek
