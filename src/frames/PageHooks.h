#pragma once
// What the selection and the toolbar commands ask of the main window's own
// device pages (the first-generation pages and the frames the main window
// holds in fields). The selection plan lists them in order; the commands call
// them through DeviceCommandHost. The main window runs the hooks of its own
// (QueryVersion, the built-in frames, the teletext identity) and hands every
// other one to the page of the shown kind (TMainPage::RunHook).
namespace vek {

enum class PageHook {
    // Encoder pages (kinds 1 and 9), buttons "Refresh" (BitBtn1) and "Confirm" (BitBtn2).
    PressRefresh,
    PressConfirm,
    ShowEncoderFirstPage,   // kind 1: "Video Parameters" current, at the selection
    SetEncoderDefaults,     // kind 1 page to its defaults (SetEncoderDefaults)
    SaveEncoderFile,        // kind 1, asks for its file itself (SaveEncoderFile)
    LoadEncoderFile,        // kind 1, asks for its file itself (LoadEncoderFile)
    // Multiplexer page (kind 2).
    MuxLayersToLayer1,      // both layer choices "Layer1"
    ReadMuxOutputs,         // BitBtn45Click
    ReadMuxPrograms,        // empties the 8 input lists and reads them again (ReadMuxPrograms)
    ResetMuxOutputs,        // after its factory setting (ResetMuxOutputs)
    SaveMuxFile,            // path: SaveMuxFile
    LoadMuxFile,            // path: LoadMuxFile (replays the file to the unit)
    // QAM modulator frame (kind 3).
    SetQamAddress,          // the frame and its NIT sub-frame get the IP text (TfmQam::SetAddress)
    ShowQamFirstPage,       // the frame's first page, its monitor list cleared (ShowQamPage)
    RefreshQam,             // TfmQam::BitBtn34Click
    SaveQamParamFile,       // path: TfmQam::SaveParamFile
    LoadQamParamFile,       // path: TfmQam::LoadParamFile
    // QPSK modulator frame (kind 4).
    SetQpskAddress,         // the frame gets the IP text
    QpskOnline,             // DTV_DEV_GUI::OnOnline
    QpskOffline,            // DTV_DEV_GUI::OnOffline
    QpskRestart,            // TfmQpsk::RestartDevice (sends 47 0B itself)
    // DS3 adapter page (kind 5).
    StartDs3Timer,          // Timer1, 2000 ms
    StopDs3Timer,
    PressDs3Refresh,        // BitBtn25
    // QPSK-to-QAM adapter page (kind 6).
    RefreshQ2qPage,         // RefreshQ2qPage
    PressQ2qRefresh,        // BitBtn36
    // Stand-alone scrambler page (kind 8).
    ResetScramblerPage,     // both lamps red, input tree with check boxes and its first node
                            // "ASI IN (0 Mbps)", ClearScramblerPage with the hourglass and
                            // "Parse Prg" disabled meanwhile
    PressScramblerRefresh,  // BitBtn24Click
    SaveScramblerFile,      // path: SaveScramblerFile(path, GetDevIp)
    LoadScramblerFile,      // path: LoadScramblerFile(path, GetDevIp)
    // 4-in-1 encoder page (kind 9).
    ResetEnc4in1Page,       // four channel lamps red, ResetEnc4in1Page
    ShowEnc4in1Block,       // ShowEnc4in1Block
    SaveEnc4in1File,        // path: SaveEnc4in1File
    LoadEnc4in1File,        // path: LoadEnc4in1File (a loaded block is confirmed)
    // 4-output multiplexer frame (kinds 11 and 15).
    SetupFourOutMux,        // program trees, captions, address, online flag, channel data
    ReloadFourOutMuxTrees,  // clears and re-reads its program trees
    StopFourOutMuxTimer,    // its monitor timer off; the main window sends it on every selection
    // Teletext multiplexer page (kind 12).
    ReadTeleTextIdentity,   // keeps ReadTeleTextIdentityWord for the page
    ResetTeleMuxPage,       // ResetTeleMuxPage
    ReadTeleMuxInputs,      // empties the 8 channel lists, ReadTeleMuxInputs
    // Super encoder frame (kind 13).
    SetSuperEncoderAddress, // the frame gets the IP text
    SuperEncoderReadAll,    // its Get, input-tree refresh and output refresh
    SuperEncoderOffline,    // its offline notice
    SaveSuperEncoderFile,   // path
    LoadSuperEncoderFile,   // path
    // Built-in frames of kinds 16 (TfmQpskToTransMux) and 17 (TfmE1Adapter).
    BuiltinFrameSetAddress, // SetAddress(IP text, port)
    BuiltinFrameActivate,   // SetActive(true)
    // Any page: QueryDevVersion into information rows 3 and 4.
    QueryVersion,
    // Any page and built-in frame: its unit's whole configuration was replaced
    // (a load, a factory setting), so every read of it is stale; the page
    // forgets them as for another unit and Set waits for a read again.
    UnitReplaced,
    // Any page and built-in frame: its unit was told to restart; every read
    // is stale as above, and nothing is read while it goes down.
    UnitRestarted,
};

}  // namespace vek
