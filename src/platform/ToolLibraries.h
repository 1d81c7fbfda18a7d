#pragma once
// Launcher of the external tools that are not part of vek: the PSI table
// editor (general and ISDB editions) and the pre-distortion dialog. Each comes
// as a shared library in the program's folder with one plain C entry:
//   PSIEditor.so, libISDB.so:  void ShowPsiEditor(uint32_t ipNetOrder, int32_t kind)
//   dllKernal.so:              void Show_NonLinear_Linear_V1_Dlg(uint32_t mode,
//                                  uint32_t ipNetOrder, uint32_t port,
//                                  uint8_t a, uint8_t b, uint8_t c)
// CRC32_DES3.so is loaded before PSIEditor.so when present. A missing library
// or entry makes the call do nothing; a failed load is tried again next time.
#include <QLibrary>
#include <QString>

#include <cstdint>
#include <memory>

namespace vek {

class ToolLibraryLauncher {
public:
    // folder: where the libraries are looked up (the program's folder).
    explicit ToolLibraryLauncher(QString folder);
    ~ToolLibraryLauncher();

    void ShowPsiEditor(const QString& ip, int kind);
    void ShowIsdbPsiEditor(const QString& ip, int kind);
    void ShowDpdDialog(std::uint32_t mode, const QString& ip, int port, std::uint8_t a, std::uint8_t b,
                       std::uint8_t c);

    bool psiEditorLoaded() const { return psiEditor_ != nullptr; }

private:
    std::unique_ptr<QLibrary> load(const QString& fileName) const;

    QString folder_;
    std::unique_ptr<QLibrary> psiEditor_;
    std::unique_ptr<QLibrary> isdbEditor_;
    std::unique_ptr<QLibrary> dpdDialog_;
};

// The process-wide launcher over the program's folder (UI thread only).
ToolLibraryLauncher& ToolLibraries();

void ShowPsiEditor(const QString& ip, int kind);
void ShowIsdbPsiEditor(const QString& ip, int kind);
void ShowDpdDialog(std::uint32_t mode, const QString& ip, int port, std::uint8_t a, std::uint8_t b,
                   std::uint8_t c);
// The modulator frames' "NonLinear DPD" and "Linear DPD" buttons.
void ShowNonLinearDpdDlg(const QString& ip, int port, std::uint8_t a);
void ShowLinearDpdDlg(const QString& ip, int port, std::uint8_t a, std::uint8_t b, std::uint8_t c);

}  // namespace vek
