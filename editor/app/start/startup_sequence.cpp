#include "editor/app/start/startup_sequence.h"

#include "editor/app/bars/settings_page.h"
#include "editor/app/state/tilvane_app.h"
#include "editor/model/log/log_file.h"
#include "platform/files.h"
#include "platform/prompts.h"
#include "platform/settings/settings_store.h"

namespace tilvane {
namespace {

constexpr int kLeastColourDepth = 16;
constexpr int kBitmapBitsPerPixel = 32;

void ReadInstallationEntry(CTilvaneApp& app, const plat::SettingsStore& store,
                           plat::Prompter& prompter) {
    CTilvaneAppSettings& s = app.settings;
    // A settings file that cannot be read, or holds lines that cannot, is named as such:
    // when nothing could be read, the MSTS entry is unknown rather than missing.
    if (const std::string problem = store.ReadProblem(); !problem.empty()) {
        prompter.Message(problem);
        WriteLogMessage(problem + "\n");
        if (!store.Readable()) return;
    }
    const MstsRegistryEntry entry = ReadMstsRegistryEntry(store);
    switch (entry.status) {
    case MstsRegistryEntry::Status::NoKey:
        prompter.Message(kMsgNoMstsRegistryEntry);
        break;
    case MstsRegistryEntry::Status::ReadError:
        prompter.Message(std::to_string(entry.errorCode) + std::string(kMsgRegistryErrorTail));
        break;
    case MstsRegistryEntry::Status::Found:
        s.mstsPath = s.defaultMstsPath = entry.path;
        s.makeacePath = s.defaultMakeacePath = DefaultMakeacePath(entry.path);
        break;
    }
}

void CheckInstallation(CTilvaneAppSettings& s, plat::Prompter& prompter) {
    if (FolderHoldsTrainExe(s.mstsPath)) return;
    if (FolderHoldsTrainExe(s.defaultMstsPath)) {
        prompter.Message(kMstsDefaultUsedMessage);
        s.mstsPath = s.defaultMstsPath;
    } else {
        prompter.Message(kMstsNotFoundMessage);
        WriteLogMessage("Cant locate MSTS\n");
    }
}

bool IsFile(const std::string& path) {
    return !path.empty() && plat::FileSize(path).has_value();
}

void CheckConverter(CTilvaneAppSettings& s, plat::Prompter& prompter) {
    if (IsFile(s.makeacePath)) return;
    if (IsFile(s.defaultMakeacePath)) {
        prompter.Message(kMsgMakeaceDefaultUsed);
        s.makeacePath = s.defaultMakeacePath;
    } else {
        prompter.Message(kMsgMakeaceNotFound);
        WriteLogMessage("Cant locate MAKEACE\n");
    }
}

}  // namespace

MstsRegistryEntry ReadMstsRegistryEntry(const plat::SettingsStore& store) {
    MstsRegistryEntry entry;
    if (!store.KeyExists(plat::kMstsKey)) return entry;
    // The value is taken whole, whatever its length: a path is never cut short or
    // allowed to run past a buffer.
    std::optional<std::string> path =
        plat::ReadStringValue(store, plat::kMstsKey, plat::kMstsPathValue);
    if (!path) {
        entry.status = MstsRegistryEntry::Status::ReadError;
        entry.errorCode = kRegistryErrorFileNotFound;
        return entry;
    }
    entry.status = MstsRegistryEntry::Status::Found;
    entry.path = std::move(*path);
    return entry;
}

std::string DefaultMakeacePath(const std::string& mstsFolder) {
    return plat::ResolvePath(mstsFolder, "utils/makeace.exe").string();
}

bool InitInstance(CTilvaneApp& app, StartupEnvironment& env) {
    CTilvaneAppSettings& s = app.settings;
    SetLogFilePath(std::filesystem::path(env.currentFolder) / "tilvane.log");
    CreateLogFile();
    // Common controls, the framework's own start, control containment and the recent
    // file list have nothing to do here: documents are never opened by name.
    if (!env.shell.InitOle()) {
        env.prompter.Message(kMsgOleInitFailed);
        return false;
    }
    WriteLogMessage("Initialization complete\n");

    s.tempBaseDirectory = env.currentFolder;
    ReadInstallationEntry(app, env.store, env.prompter);
    WriteLogMessage("Registry data located\n");
    WriteLogMessage("MSTS path:");
    WriteLogMessage(s.mstsPath);
    WriteLogMessage("\n");

    const plat::Profile profile(env.store, std::string(kTilvaneProfileApplication));
    s.Load(profile);
    CheckInstallation(s, env.prompter);
    CheckConverter(s, env.prompter);

    // A missing or unreadable file leaves the tables empty; nothing is said. A file
    // that is there but refused (far too large to be one) is named, so that the user
    // knows why no track shapes are offered.
    std::string tsectionProblem;
    app.LoadGlobalTrackSections(&tsectionProblem);
    if (!tsectionProblem.empty()) {
        WriteLogMessage(tsectionProblem + "\n");
        env.prompter.Message(tsectionProblem);
    }
    WriteLogMessage("tsection.dat loaded\n");
    WriteLogMessage("sectioncount:" + std::to_string(app.trackSectionCount) +
                    " shapecount:" + std::to_string(app.trackShapeCount) + "\n");
    WriteLogMessage("\n");

    app.initialising = 1;
    app.terrainSet = kTerrainSetStandard;
    app.editorMode = kEditorModeTexture;
    const CTilvaneCommandLineInfo info = ParseCommandLine(env.arguments);
    if (!env.shell.ProcessShellCommand(info)) {
        app.initialising = 0;
        return false;
    }
    s.trackEditorEnabled = info.trackEditorRequested;
    WriteLogMessage("shell processed\n");

    // Texture and tile bitmaps are 32-bit whatever the display shows, so a 16-bit
    // display costs saved textures no colour precision; a paletted one is still refused.
    const int displayDepth = env.shell.ScreenBitsPerPixel();
    app.screenBitsPerPixel = kBitmapBitsPerPixel;
    if (displayDepth < kLeastColourDepth) {
        env.prompter.Message(kMsgLowColourDepth);
        WriteLogMessage("resolution failure\n");
        app.initialising = 0;
        return false;
    }
    app.initialising = 0;
    env.shell.FinishUserInterface();
    WriteLogMessage("UI initialized\n");
    return true;
}

int ExitInstance(CTilvaneApp& app, plat::SettingsStore& store) {
    // Settings that were never read hold only defaults: writing them would replace
    // the user's own after a start-up that ended early.
    if (app.settings.Loaded()) {
        // Some fifty values, written as one replacement of the settings file.
        plat::SettingsWriteGroup group(store);
        plat::Profile profile(store, std::string(kTilvaneProfileApplication));
        app.settings.Save(profile);
        group.End();
    }
    return 0;
}

}  // namespace tilvane
