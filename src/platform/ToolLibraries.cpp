/*
 * Opens dialogs that live in shared libraries, loaded from one folder at first use. A call loads
 * its library unless the launcher already holds it, looks up the entry by name and passes it the
 * unit's address as a 32-bit number. The free functions at the end share one launcher, so a
 * library loaded through one call serves the later ones.
 */
#include "platform/ToolLibraries.h"

#include <QCoreApplication>
#include <QDir>

#include <arpa/inet.h>

namespace vek {

namespace {

using PsiEditorEntry = void (*)(std::uint32_t, std::int32_t);
using DpdDialogEntry = void (*)(std::uint32_t, std::uint32_t, std::uint32_t, std::uint8_t, std::uint8_t,
                                std::uint8_t);

std::uint32_t AddressOf(const QString& ip) { return inet_addr(ip.toLatin1().constData()); }

}  // namespace

ToolLibraryLauncher::ToolLibraryLauncher(QString folder) : folder_(std::move(folder)) {}

// The libraries stay loaded for the life of the process.
ToolLibraryLauncher::~ToolLibraryLauncher() = default;

std::unique_ptr<QLibrary> ToolLibraryLauncher::load(const QString& fileName) const
{
    // A full path: never the system search path.
    auto lib = std::make_unique<QLibrary>(QDir(folder_).absoluteFilePath(fileName));
    // The null result leaves the caller's member null, which is what makes the next call try the
    // load again.
    if (!lib->load())
        return nullptr;
    return lib;
}

void ToolLibraryLauncher::ShowPsiEditor(const QString& ip, int kind)
{
    if (!psiEditor_) {
        // Its companion has to be in memory first; the editor loads without it too.
        if (auto companion = load("CRC32_DES3.so"))
            companion->setLoadHints(QLibrary::PreventUnloadHint);
        psiEditor_ = load("PSIEditor.so");
    }
    if (!psiEditor_)
        return;
    if (auto entry = reinterpret_cast<PsiEditorEntry>(psiEditor_->resolve("ShowPsiEditor")))
        entry(AddressOf(ip), kind);
}

void ToolLibraryLauncher::ShowIsdbPsiEditor(const QString& ip, int kind)
{
    if (!isdbEditor_)
        isdbEditor_ = load("libISDB.so");
    if (!isdbEditor_)
        return;
    // The entry has the same name as in the other editor; looking it up through this library's own
    // handle keeps the two apart.
    if (auto entry = reinterpret_cast<PsiEditorEntry>(isdbEditor_->resolve("ShowPsiEditor")))
        entry(AddressOf(ip), kind);
}

void ToolLibraryLauncher::ShowDpdDialog(std::uint32_t mode, const QString& ip, int port, std::uint8_t a,
                                        std::uint8_t b, std::uint8_t c)
{
    if (!dpdDialog_)
        dpdDialog_ = load("dllKernal.so");
    if (!dpdDialog_)
        return;
    // The compiler can't check this cast: DpdDialogEntry must match the library's parameters in
    // number, order and width.
    if (auto entry = reinterpret_cast<DpdDialogEntry>(dpdDialog_->resolve("Show_NonLinear_Linear_V1_Dlg")))
        entry(mode, AddressOf(ip), static_cast<std::uint32_t>(port), a, b, c);
}

ToolLibraryLauncher& ToolLibraries()
{
    // Built at the first call, which has to come after the QCoreApplication exists; the folder is
    // read once and then kept.
    static ToolLibraryLauncher launcher(QCoreApplication::applicationDirPath());
    return launcher;
}

void ShowPsiEditor(const QString& ip, int kind) { ToolLibraries().ShowPsiEditor(ip, kind); }

void ShowIsdbPsiEditor(const QString& ip, int kind) { ToolLibraries().ShowIsdbPsiEditor(ip, kind); }

void ShowDpdDialog(std::uint32_t mode, const QString& ip, int port, std::uint8_t a, std::uint8_t b,
                   std::uint8_t c)
{
    ToolLibraries().ShowDpdDialog(mode, ip, port, a, b, c);
}

void ShowNonLinearDpdDlg(const QString& ip, int port, std::uint8_t a) { ShowDpdDialog(0, ip, port, a, 0, 0); }

void ShowLinearDpdDlg(const QString& ip, int port, std::uint8_t a, std::uint8_t b, std::uint8_t c)
{
    ShowDpdDialog(1, ip, port, a, b, c);
}

}  // namespace vek
