#pragma once
// The ISDB-T remultiplexer's "SFN" page: per output the common block (enable,
// maximum delay) and a list of up to 32 transmitter sites, one tab per site,
// the selected site's record shown in the site panel. Get reads both outputs
// into a copy and takes it only when both came whole; Set writes only after
// such a read at the host's current address.
#include "core/IsdbMuxReplies.h"
#include "devices/mux/UnitReadMark.h"

#include <QWidget>

#include <array>
#include <cstdint>
#include <memory>
#include <optional>

class QCheckBox;
class QLineEdit;
class QPushButton;
class QTabBar;

namespace vek {

class BlockBinding;
class UnitAddress;

class TfmD89Sfn : public QWidget {
public:
    static constexpr int kOutputs = 2;
    static constexpr int kMaxSites = kSfnMaxSites;

    using SiteRecord = SfnSiteRecord;
    struct OutputSfn {
        SfnCommonBlock common{};
        int count = 0;
        std::array<SiteRecord, kMaxSites> sites{};
    };

    explicit TfmD89Sfn(const UnitAddress& unit, QWidget* parent = nullptr);
    ~TfmD89Sfn() override;

    void DropLastRead();

    void sfnGetClick();
    void sfnSetClick();
    void btnSfnAddClick(int output);
    void btnSfnDelClick(int output);
    void TabSetChange(int output, int index);
    // The site panel's fields into the selected site's record.
    void StorePanel(int output);

    const OutputSfn& Data(int output) const { return data_[output]; }

    struct Controls {
        QCheckBox* enable = nullptr;
        QLineEdit* maxDelay = nullptr;
        QWidget* panel = nullptr;
        QLineEdit* equipmentId = nullptr;
        QLineEdit* timeOffset = nullptr;
        QCheckBox* polarity = nullptr;
        QCheckBox* staticDelay = nullptr;
        QPushButton* add = nullptr;
        QPushButton* del = nullptr;
        QTabBar* tabs = nullptr;
    };
    std::array<Controls, kOutputs> out{};
    QPushButton* sfnGet;
    QPushButton* sfnSet;

    // Tests shorten the wait for each reply.
    int timeoutMs = 1000;

private:
    QWidget* BuildOutput(int o);
    std::optional<OutputSfn> ReadOutput(const std::string& ip, int port, std::uint8_t o) const;
    bool WriteOutput(const std::string& ip, int port, std::uint8_t o) const;
    void ShowOutput(int o);
    void ShowSite(int o);
    // Adds tabs or removes the last ones until the strip has n.
    void ResizeStrip(int o, int n);
    // Another unit: none of the last one's sites, its lone tab on site 0.
    void ShowNoUnit();

    const UnitAddress& unit_;
    UnitReadMark read_;
    std::array<OutputSfn, kOutputs> data_{};
    std::array<int, kOutputs> shownSite_{};
    std::array<std::unique_ptr<BlockBinding>, kOutputs> commonFields_;
    std::array<std::unique_ptr<BlockBinding>, kOutputs> siteFields_;
    UnitView unitView_;
};

}  // namespace vek
