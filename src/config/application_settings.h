#pragma once
// The application, sound and network settings: [DedicatedServer], [Font],
// [General], [Http], [Input], [Log], [Messages], [Network], [Profiling],
// [ServerList], [Sound] and [Threads].
// One process-wide setting per configuration key, named by its section and
// key: [Battle] iMaxNumCorpses is settings::battle.iMaxNumCorpses. The
// initial values are the built-in defaults; read_config_keys replaces them
// from the configuration files, with the ranges noted here applied.

#include <cstdint>

#include "config/setting_types.h"
#include "core/text/engine_string.h"

namespace zyn::config {

namespace settings {

struct DedicatedServerSettings {
    bool bAutoRestartOnCrash = true;
    int32_t iMaxNumFailedAutoRestarts = 5;
    float fMinTimeForSuccessfulAutoRestart = 120.0f;
    bool bLogConnects = true;
    bool bLogDisconnects = true;
    bool bLogKills = true;
    bool bLogChat = true;
    bool bLogTeamChat = true;
    bool bLogBans = true;
    bool bLogIPs = true;
    char cLogSeparatorChar = ',';
    bool bStoreConsolePlacement = false;
    IntPair vConsoleWindowPosition = {-1, -1};
    IntPair vConsoleWindowSize = {-1, -1};
    bool bAutoSplitModuleConsoleCommands = false;
    bool bAdvancedLogFormat = false;
};
extern DedicatedServerSettings dedicated_server;

struct FontSettings {
    bool bFontAnisotropicFiltering = true;
    float fScale = 1.0f;          // [0.5, 1.5]
    float fMessagesScale = 1.0f;  // [0.5, 1.5]
};
extern FontSettings font;

struct GeneralSettings {
    bool bFirstRun = true;  // cleared by the first-run set-up
    core::EngineString sCoreResources =
        "core_shaders,core_textures,core_materials,core_ui_meshes,core_pictures,core_physics_materials";
    core::EngineString sIntroVideos = "quellor.bik,morskel_intro.bik";
    int32_t iMaxFrameRate = 90;
    bool bShowFrameRate = false;
    bool bPauseWhenMinimized = false;
    bool bSuppressPerformanceWarnings = false;
    bool bSuppressWarnings = false;
    bool bSuppressScriptErrors = false;
    int32_t iScreenshotFormat = 1;  // [0, 3]
    bool bHasTutorial = true;
    bool bHasSingleplayer = true;
    bool bHasMultiplayer = true;
    bool bHasCustomBattle = true;
    bool bHasMultiplayerCampaign = false;
    int32_t iNumHints = 0;
    bool bHasOneHanded = true;
    bool bHasTwoHanded = true;
    bool bHasPolearms = true;
    bool bHasArchery = true;
    bool bHasCrossbows = true;
    bool bHasThrowing = true;
    bool bHasFirearms = false;
    bool bEnableAltF4 = false;
    bool bEnableLogWindowBackground = true;
    core::EngineString sModuleDownloadUrl = "http://www.zynthar2.example/tv_kaldrin_download_module.html";
    bool bUseCaseInsensitiveMeshSearches = false;
    core::EngineString sStoragePath = "";
    bool bLuaDisableGameConstWarnings = true;
    int32_t iLuaTimeBudgetMs = 10000;  // each call into module Lua, milliseconds, [10, 600000]
    int32_t iLuaMemoryLimitMB = 1024;  // the module's Lua state, megabytes, [16, 65536]
    bool bCheatMode = false;
    bool bEditMode = false;
    bool bMainMenuScene = false;
    int32_t iAttributeLimit = 64;
    bool bAllowDuplicateMeshes = true;
    bool bLoadModuleIniOptions = true;  // module loading reads the module file again when set
    bool bLocalVariablesZeroInitialization = true;
};
extern GeneralSettings general;

struct HttpSettings {
    core::EngineString sUserAgent = "Torvane HTTP";
    int32_t iMaxNumRetries = 3;
    int32_t iResolveTimeout = 10000;
    int32_t iConnectTimeout = 10000;
    int32_t iSendTimeout = 10000;
    int32_t iReceiveTimeout = 10000;
};
extern HttpSettings http;

struct InputSettings {
    float fMouseSensitivity = 0.5f;  // [0, 1]
    float fMouseXScale = 1.0f;
    float fMouseYScale = 1.5f;
    bool bInvertMouseX = false;
    bool bInvertMouseY = false;
    float fMouseScrollTime = 0.5f;
};
extern InputSettings input;

struct LogSettings {
    core::EngineString sLogPath = "qel_log.txt";
    bool bAutoFlushLog = true;
    core::EngineString sStoredLogDirectory = "Logs";
    int32_t iMaxNumStoredLogs = 50;
    bool bBackupOnExit = true;
};
extern LogSettings log;

struct MessagesSettings {
    bool bShowDamage = true;
    bool bShowCasualties = true;
    bool bShowShotDifficulty = true;
    bool bShowExperienceGain = true;
    bool bShowProficiencyGain = true;
    bool bShowScreenshotPath = true;
    bool bShowMultiplayerChat = true;
    bool bShowMultiplayerTeamChat = true;
    int32_t iMultiplayerKills = 2;  // [0, 4]
    uint32_t uMultiplayerChatColor = 0xFFCCCCCCu;
    uint32_t uMultiplayerTeamChatColor = 0xFF8888CCu;
    int32_t iMaxNumNotificationMessages = 100;
    bool bFixNotificationMessages = true;
    core::Vec2 vNotificationMessagesPosition = {0.0005f, 0.1f};
};
extern MessagesSettings messages;

struct NetworkSettings {
    int32_t iUdpReceiveBufferSize = 262144;
    int32_t iUdpSendBufferSize = 262144;
    int32_t iMaxNumServerSearchConnections = 16;
    bool bSecureMasterServerConnection = false;
    core::EngineString sMasterServerUrl = "";  // ends with a slash; empty: the game's own master server
    bool bLoopbackServer = false;
    core::EngineString sServerAddress = "";
    int32_t iServerPort = 7240;
    core::EngineString sClientAddress = "";
    int32_t iClientPort = 0;
    bool bAutoSelectClientPort = true;
    float fServerActivityTimeout = 20.0f;
    float fClientActivityTimeout = 20.0f;
    float fServerInfoRequestActivityTimeout = 3.0f;
    float fPlayerInfoRequestActivityTimeout = 3.0f;
    bool bHttpServerQueries = false;
    bool bBreakKaldrinCompatibility = false;
    bool bOGPServer = false;
    int32_t iOGPServerPort = 22222;
    bool bRCONServer = false;
    int32_t iRCONServerPort = 22222;
    core::EngineString sRCONServerPassword = "plovex";
    int32_t iNumPlayersLimit = 250;              // [2, 1000]; also sets team_record_count
    int32_t iMultiplayerEventForAnnounce = 111;  // [0, 127]
    bool bServerLockFov = false;
    bool bFastDL = false;
    core::EngineString bFastDLUrl = "";  // a string despite its prefix
};
extern NetworkSettings network;

struct ProfilingSettings {
    bool bEnabled = false;
    int32_t iFlushInterval = 60;  // seconds between timed flushes of the profile file; 0 or less: none
};
extern ProfilingSettings profiling;

struct ServerListSettings {
    int32_t iDeadFavoritesPurgeTime = 604800;
    int32_t iDeadFavoritesPurgeTries = 7;
    bool bHideOtherModServers = false;
};
extern ServerListSettings server_list;

struct SoundSettings {
    float fSoundVolume = 1.0f;  // [0, 1]
    float fMusicVolume = 0.4f;  // [0, 1]
    bool bSound = true;
    bool bMusic = true;
    bool bUseWinmm = false;
    bool bDisableFrequencyVariation = false;
    int32_t iMaxNumChannels = 64;
    int32_t iMaxNumVirtualChannels = 200;
    bool bOcclusion = false;
    bool bOcclusionFilter = false;
    bool bHrtfFilter = true;
    bool bDistanceFilter = true;
    bool bWasapiExclusive = false;
    float fDistancePriorityFactor = 0.47f;
};
extern SoundSettings sound;

struct ThreadsSettings {
    bool bThreadedRenderer = true;  // set by the first-run set-up
    bool bThreadedNetwork = true;
    bool bThreadedLogger = true;
    bool bThreadedSkeletalAnimation = false;  // set by the first-run set-up
    bool bThreadedVertexBufferWrites = false;
    bool bThreadedIndexBufferWrites = false;
    int32_t iNumTaskThreads = 0;  // set by the first-run set-up
    int32_t iTaskCriticalSectionSpinCount = 0;
    int32_t iRenderBufferCriticalSectionSpinCount = 0;
    int32_t iRenderThreadCriticalSectionSpinCount = 0;
    int32_t iAsyncRenderCallsCriticalSectionSpinCount = 0;
    int32_t iNetworkCriticalSectionSpinCount = 0;
    int32_t iTextureLoadCriticalSectionSpinCount = 0;
    int32_t iTextureCreateCriticalSectionSpinCount = 0;
    int32_t iTextureUseCriticalSectionSpinCount = 0;
};
extern ThreadsSettings threads;

// Team records the mission keeps: [Network] iNumPlayersLimit after its
// range, plus 1 (3 to 1001). Set right after iNumPlayersLimit is read.
extern int32_t team_record_count;

}  // namespace settings

}  // namespace zyn::config
