/*
 * Sends two-byte commands and decodes the version and alarm replies. Apart from PostCommonCommand,
 * which opens its own socket and does not wait, the requests go through CommonRequest, which
 * leaves the reply in the caller's vector. The decoders work on plain bytes without a socket, so
 * they can also be used on a reply obtained elsewhere.
 */
#include "core/CommonCommands.h"

#include "core/ByteCursor.h"

#include <algorithm>
#include <array>
#include <vector>

namespace vek {

namespace {

constexpr int kCommonHeaderLen = 2;

// 47 <command> with the reply in place in a buffer of replySize bytes (at
// least the request). The reply length, or -1.
int CommonRequest(const std::string& ip, int port, u8 command, int timeoutMs, std::vector<u8>& buf,
                  int replySize)
{
    // The request is built in the reply buffer, so the buffer needs room for both request bytes
    // even when replySize is smaller.
    buf.assign(static_cast<std::size_t>(std::max(replySize, kCommonHeaderLen)), 0);
    buf[0] = 0x47;
    buf[1] = command;
    return UdpRequest(ip, port, buf.data(), static_cast<int>(buf.size()), kCommonHeaderLen, timeoutMs);
}

}  // namespace

int SendCommonCommand(const std::string& ip, int port, u8 command, int timeoutMs, int replySize)
{
    std::vector<u8> buf;
    return CommonRequest(ip, port, command, timeoutMs, buf, replySize);
}

bool PostCommonCommand(const std::string& ip, int port, u8 command)
{
    const u8 req[kCommonHeaderLen] = {0x47, command};
    CUdpSocket sock;
    if (!sock.Open(ip, port))
        return false;
    return sock.Send(req, kCommonHeaderLen) == kCommonHeaderLen;
}

int RequestRemoteSave(const std::string& ip, int port, int timeoutMs, int replySize)
{
    return SendCommonCommand(ip, port, kCmdRemoteSave, timeoutMs, replySize);
}

int RequestRemoteLoad(const std::string& ip, int port, int timeoutMs, int replySize)
{
    return SendCommonCommand(ip, port, kCmdRemoteLoad, timeoutMs, replySize);
}

int RequestFactorySetting(const std::string& ip, int port, int timeoutMs, int replySize)
{
    return SendCommonCommand(ip, port, kCmdFactorySetting, timeoutMs, replySize);
}

int RequestRestart(const std::string& ip, int port, int timeoutMs, int replySize)
{
    return SendCommonCommand(ip, port, kCmdRestart, timeoutMs, replySize);
}

int ReadDeviceVersion(const std::string& ip, int port, int& hardware, int& software, int timeoutMs)
{
    // Cleared before the request, so a failed read leaves zeros rather than old values.
    hardware = 0;
    software = 0;
    std::vector<u8> buf;
    const int n = CommonRequest(ip, port, kCmdVersion, timeoutMs, buf, kCommonReplySize);
    if (n <= 0)
        return n;
    // Only bytes the reply carried count; the buffer behind them still holds the request.
    const VersionInfo info = DecodeVersionReply(Received(buf.data(), n));
    hardware = info.hardware;
    software = info.software;
    // A result of 0 can mean hardware byte 0 or an empty reply; only a negative result means that
    // none came.
    return hardware;
}

VersionInfo DecodeVersionReply(ReplyBytes reply)
{
    // The nine bytes cover every field read below (2 + 1 + 1 + 1 + 4), so the reader cannot run
    // out. A 4-byte reply fills hardware and software and leaves the rest 0; a 7-byte one also
    // supplies the revision and the low two bytes of the date.
    std::array<u8, kVersionQueryReplySize> padded{};
    std::copy_n(reply.begin(), std::min(reply.size(), padded.size()), padded.begin());
    ByteReader r(padded.data(), padded.size());
    r.skip(kCommonHeaderLen);
    VersionInfo info;
    info.hardware = r.u8();
    info.software = r.u8();
    info.softwareRevision = r.u8();
    info.date = r.u32le();
    return info;
}

bool QueryVersionInfo(const std::string& ip, int port, VersionInfo& info, int timeoutMs)
{
    std::vector<u8> buf;
    const int n = CommonRequest(ip, port, kCmdVersion, timeoutMs, buf, kVersionQueryReplySize);
    // An empty reply counts as success here and gives all-zero fields. On failure info keeps its
    // former contents.
    if (n < 0)
        return false;
    info = DecodeVersionReply(Received(buf.data(), n));
    return true;
}

bool UnpackAlarmReply(const u8* reply, int len, AlarmReply& out)
{
    const u8 echo[kCommonHeaderLen] = {0x47, kCmdAlarms};
    // Four bytes are the echo, the family and the count, so the two u8 reads below cannot fail.
    if (len < 4 || !EchoMatches(reply, len, echo, kCommonHeaderLen))
        return false;
    ByteReader r(reply, static_cast<std::size_t>(len));
    r.skip(kCommonHeaderLen);
    AlarmReply a;
    a.family = r.u8();
    a.count = r.u8();
    // The announced count may exceed what arrived: a 20-byte reply announcing 10 codes has room
    // for (20 - 4) / 2 = 8, so codes gets 8 entries while count stays 10. A single odd byte at the
    // end is left out of codes but kept in raw.
    for (int i = 0; i < a.count && r.has(2); ++i)
        a.codes.push_back(r.u16le());
    a.raw.assign(reply, reply + len);
    // Assigned only once decoding is complete, so a rejected reply leaves out as it was.
    out = std::move(a);
    return true;
}

bool QueryAlarmCodes(const std::string& ip, int port, AlarmReply& out, int timeoutMs)
{
    std::vector<u8> buf;
    const int n = CommonRequest(ip, port, kCmdAlarms, timeoutMs, buf, kAlarmReplySize);
    return n > 0 && UnpackAlarmReply(buf.data(), n, out);
}

}  // namespace vek
