/*
 * Checks an address text character by character and, when it passes, launches one detached ping
 * with its streams on the null device.
 */
#include "shell/monitor/PingLauncher.h"

#include <QProcess>

namespace vek {

bool IsDottedIpv4(std::string_view text)
{
    int parts = 0;
    std::size_t i = 0;
    while (true) {
        const std::size_t start = i;
        int value = 0;
        // Stopping after three digits keeps value at 999 or less. A fourth digit fails the check
        // that follows: "1921.0.0.1" stops after "192" and meets '1' where a dot must be.
        while (i < text.size() && text[i] >= '0' && text[i] <= '9' && i - start < 3) {
            value = value * 10 + (text[i] - '0');
            ++i;
        }
        const std::size_t digits = i - start;
        if (digits == 0 || value > 255 || (digits > 1 && text[start] == '0'))
            return false;
        ++parts;
        if (parts == 4)
            return i == text.size();
        if (i >= text.size() || text[i] != '.')
            return false;
        ++i;
    }
}

bool StartPing(const std::string& ip)
{
    if (!IsDottedIpv4(ip))
        return false;
    QProcess ping;
    ping.setProgram("ping");
    ping.setArguments({"-c", "1", "-W", "1", QString::fromStdString(ip)});
    // Nothing of it shows: the result is not used.
    ping.setStandardInputFile(QProcess::nullDevice());
    ping.setStandardOutputFile(QProcess::nullDevice());
    ping.setStandardErrorFile(QProcess::nullDevice());
    // Detached, the ping outlives the local QProcess object.
    return ping.startDetached();
}

}  // namespace vek
