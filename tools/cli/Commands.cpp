#include "Commands.h"

#include "StderrDialogs.h"
#include "StopSignals.h"
#include "TerminalText.h"

#include "acquisition/ChannelAddress.h"
#include "files/ApplyCapture.h"
#include "files/CaptureFile.h"
#include "files/FileFormats.h"
#include "files/NativePath.h"
#include "files/SaveStream.h"

#include <cstdio>

namespace tracelet::cli {

namespace {

std::optional<CaptureContents> Load(const std::filesystem::path& path, StderrDialogs& dialogs) {
    FileLoadResult loaded = LoadFile(path);
    if (loaded.CaptureRefused) {
        // A capture file's texts name no file; on a terminal the name must follow.
        dialogs.ShowMessage(loaded.Message + QStringLiteral(": ") + ShownPath(path));
    } else if (!loaded.Message.isEmpty()) {
        dialogs.ShowMessage(loaded.Message);
    }
    return std::move(loaded.Contents);
}

}  // namespace

int RunConvert(const ConvertOptions& options, StderrDialogs& dialogs) {
    const std::optional<CaptureContents> contents = Load(options.InputPath, dialogs);
    if (!contents) {
        return kExitFailed;
    }
    ChannelTraces traces;
    traces.SetRingBufferSize(ChannelTrace::kCapacity);
    ChannelConfigs configs = DefaultChannelConfigs();
    ApplyCaptureContents(*contents, traces, configs);
    // The file's own enable flags travel along unchanged.
    for (std::size_t c = 0; c < kChannelCount; ++c) {
        configs[c].Enabled = contents->Channels[c].Enabled;
    }
    // As in a capture, a signal lets the output be finished and a second one aborts it, so a
    // Ctrl+C never leaves a half-written temporary file behind.
    StopSignals stopSignals;
    SaveStream output(options.OutputPath);
    SaveResult saved = output.Open();
    if (saved) {
        stopSignals.RemoveOnAbort(output.TemporaryPath());
        FileFormatInfoOf(options.Format)
            .write(output, traces, {configs, {}, options.PeriodSeconds});
        stopSignals.ExitWithOnceCommitted(options.OutputPath, kExitOk);
        saved = output.Commit();
    }
    if (!saved) {
        dialogs.ShowMessage(saved.ErrorText);
        return kExitFailed;
    }
    return kExitOk;
}

int RunInfo(const InfoOptions& options, StderrDialogs& dialogs) {
    const std::optional<CaptureContents> contents = Load(options.InputPath, dialogs);
    if (!contents) {
        return kExitFailed;
    }
    std::printf("points: %zu\n", contents->PointCount());
    for (std::size_t c = 0; c < kChannelCount; ++c) {
        const CaptureChannel& channel = contents->Channels[c];
        // Titles come from the file, which may be anyone's: escaped, they cannot drive the
        // terminal.
        std::printf("CH%zu: title \"%s\"  address %s  %s\n", c + 1,
                    EscapeForTerminal(channel.Title).toLocal8Bit().constData(),
                    FormatAddress(channel.Address).toLatin1().constData(),
                    channel.Enabled != 0 ? "enabled" : "disabled");
    }
    return kExitOk;
}

}  // namespace tracelet::cli
