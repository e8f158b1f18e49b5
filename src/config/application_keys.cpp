// Key tables: one line per key, naming the setting it fills and its range,
// in reading order. The static_asserts hold each section to its key count.

#include "config/application_settings.h"

#include <iterator>

#include "config/config_key.h"

namespace zyn::config {

namespace settings {

// The one definition of each settings object, which the tables below name in their keys. They live
// for the whole run, and other code reads them directly.
DedicatedServerSettings dedicated_server;
FontSettings font;
GeneralSettings general;
HttpSettings http;
InputSettings input;
// The C library has a function of the same name. The using directive below makes lookup inside
// zyn::config find this object before the global one.
LogSettings log;
MessagesSettings messages;
NetworkSettings network;
ProfilingSettings profiling;
ServerListSettings server_list;
SoundSettings sound;
ThreadsSettings threads;
// Not a key of its own: 251 stands until set_team_record_count works the value out from the player
// limit.
int32_t team_record_count = 251;

}  // namespace settings

namespace {

using namespace settings;

// One more than the player limit, so a limit of 250 gives 251. It takes no argument and reads the
// stored setting, so it has to run after the limit has been filled and clamped.
void set_team_record_count() { settings::team_record_count = settings::network.iNumPlayersLimit + 1; }

// These entries carry no range, so any limit on, say, the number of restarts has to be kept where
// the setting is used. The table is constexpr, so it is ready before any code runs at start-up.
constexpr ConfigKey kDedicatedServerKeys[] = {
    plain_key(ZYN_KEY(dedicated_server, bAutoRestartOnCrash)),
    plain_key(ZYN_KEY(dedicated_server, iMaxNumFailedAutoRestarts)),
    plain_key(ZYN_KEY(dedicated_server, fMinTimeForSuccessfulAutoRestart)),
    plain_key(ZYN_KEY(dedicated_server, bLogConnects)),
    plain_key(ZYN_KEY(dedicated_server, bLogDisconnects)),
    plain_key(ZYN_KEY(dedicated_server, bLogKills)),
    plain_key(ZYN_KEY(dedicated_server, bLogChat)),
    plain_key(ZYN_KEY(dedicated_server, bLogTeamChat)),
    plain_key(ZYN_KEY(dedicated_server, bLogBans)),
    plain_key(ZYN_KEY(dedicated_server, bLogIPs)),
    plain_key(ZYN_KEY(dedicated_server, cLogSeparatorChar)),
    plain_key(ZYN_KEY(dedicated_server, bStoreConsolePlacement)),
    plain_key(ZYN_KEY(dedicated_server, vConsoleWindowPosition)),
    plain_key(ZYN_KEY(dedicated_server, vConsoleWindowSize)),
    plain_key(ZYN_KEY(dedicated_server, bAutoSplitModuleConsoleCommands)),
    plain_key(ZYN_KEY(dedicated_server, bAdvancedLogFormat)),
};
// Adding or removing an entry stops the build until this number is changed too, so a line lost by
// accident cannot go unnoticed.
static_assert(std::size(kDedicatedServerKeys) == 16);

// Both scales are held to 0.5..1.5, so a setting of 3 gives 1.5 and one of 0 still leaves text at
// half size. The filtering switch has no range.
constexpr ConfigKey kFontKeys[] = {
    plain_key(ZYN_KEY(font, bFontAnisotropicFiltering)),
    clamped_key(ZYN_KEY(font, fScale), 0.5f, 1.5f),
    clamped_key(ZYN_KEY(font, fMessagesScale), 0.5f, 1.5f),
};
static_assert(std::size(kFontKeys) == 3);

// Three of these keys have a range and the rest are plain. The screenshot format is held to 0..3,
// so 7 becomes 3. The Lua time budget runs from 10 to 600000 ms, which is ten minutes, and the Lua
// memory limit from 16 to 65536 MB, which is 64 GB. The lower bounds mean that 0 cannot be used to
// switch either Lua limit off: it becomes 10 ms or 16 MB.
constexpr ConfigKey kGeneralKeys[] = {
    plain_key(ZYN_KEY(general, bFirstRun)),
    plain_key(ZYN_KEY(general, sCoreResources)),
    plain_key(ZYN_KEY(general, sIntroVideos)),
    plain_key(ZYN_KEY(general, iMaxFrameRate)),
    plain_key(ZYN_KEY(general, bShowFrameRate)),
    plain_key(ZYN_KEY(general, bPauseWhenMinimized)),
    plain_key(ZYN_KEY(general, bSuppressPerformanceWarnings)),
    plain_key(ZYN_KEY(general, bSuppressWarnings)),
    plain_key(ZYN_KEY(general, bSuppressScriptErrors)),
    clamped_key(ZYN_KEY(general, iScreenshotFormat), 0, 3),
    plain_key(ZYN_KEY(general, bHasTutorial)),
    plain_key(ZYN_KEY(general, bHasSingleplayer)),
    plain_key(ZYN_KEY(general, bHasMultiplayer)),
    plain_key(ZYN_KEY(general, bHasCustomBattle)),
    plain_key(ZYN_KEY(general, bHasMultiplayerCampaign)),
    plain_key(ZYN_KEY(general, iNumHints)),
    plain_key(ZYN_KEY(general, bHasOneHanded)),
    plain_key(ZYN_KEY(general, bHasTwoHanded)),
    plain_key(ZYN_KEY(general, bHasPolearms)),
    plain_key(ZYN_KEY(general, bHasArchery)),
    plain_key(ZYN_KEY(general, bHasCrossbows)),
    plain_key(ZYN_KEY(general, bHasThrowing)),
    plain_key(ZYN_KEY(general, bHasFirearms)),
    plain_key(ZYN_KEY(general, bEnableAltF4)),
    plain_key(ZYN_KEY(general, bEnableLogWindowBackground)),
    plain_key(ZYN_KEY(general, sModuleDownloadUrl)),
    plain_key(ZYN_KEY(general, bUseCaseInsensitiveMeshSearches)),
    plain_key(ZYN_KEY(general, sStoragePath)),
    plain_key(ZYN_KEY(general, bLuaDisableGameConstWarnings)),
    clamped_key(ZYN_KEY(general, iLuaTimeBudgetMs), 10, 600000),
    clamped_key(ZYN_KEY(general, iLuaMemoryLimitMB), 16, 65536),
    plain_key(ZYN_KEY(general, bCheatMode)),
    plain_key(ZYN_KEY(general, bEditMode)),
    plain_key(ZYN_KEY(general, bMainMenuScene)),
    plain_key(ZYN_KEY(general, iAttributeLimit)),
    plain_key(ZYN_KEY(general, bAllowDuplicateMeshes)),
    plain_key(ZYN_KEY(general, bLoadModuleIniOptions)),
    plain_key(ZYN_KEY(general, bLocalVariablesZeroInitialization)),
};
// Counts plain and clamped entries alike: 35 plain and 3 clamped.
static_assert(std::size(kGeneralKeys) == 38);

// Two keys share a line here, so the reading order runs across each line and then down. The
// timeouts and the retry count have no range in this table.
constexpr ConfigKey kHttpKeys[] = {
    plain_key(ZYN_KEY(http, sUserAgent)),      plain_key(ZYN_KEY(http, iMaxNumRetries)),
    plain_key(ZYN_KEY(http, iResolveTimeout)), plain_key(ZYN_KEY(http, iConnectTimeout)),
    plain_key(ZYN_KEY(http, iSendTimeout)),    plain_key(ZYN_KEY(http, iReceiveTimeout)),
};
static_assert(std::size(kHttpKeys) == 6);

// Only the sensitivity is held to 0..1. The two axis scales have no range, so a factor above 1 or
// below 0 is not cut back by this table.
constexpr ConfigKey kInputKeys[] = {
    clamped_key(ZYN_KEY(input, fMouseSensitivity), 0.0f, 1.0f),
    plain_key(ZYN_KEY(input, fMouseXScale)),
    plain_key(ZYN_KEY(input, fMouseYScale)),
    plain_key(ZYN_KEY(input, bInvertMouseX)),
    plain_key(ZYN_KEY(input, bInvertMouseY)),
    plain_key(ZYN_KEY(input, fMouseScrollTime)),
};
static_assert(std::size(kInputKeys) == 6);

// Plain keys throughout. The number of stored logs has no bounds here, so code that uses it must
// cope with zero or a negative number.
constexpr ConfigKey kLogKeys[] = {
    plain_key(ZYN_KEY(log, sLogPath)),
    plain_key(ZYN_KEY(log, bAutoFlushLog)),
    plain_key(ZYN_KEY(log, sStoredLogDirectory)),
    plain_key(ZYN_KEY(log, iMaxNumStoredLogs)),
    plain_key(ZYN_KEY(log, bBackupOnExit)),
};
static_assert(std::size(kLogKeys) == 5);

// The one key with a range is iMultiplayerKills, held to the five values 0 to 4, so 9 becomes 4.
// It is a choice between modes or levels as a number, unlike the switches around it.
constexpr ConfigKey kMessagesKeys[] = {
    plain_key(ZYN_KEY(messages, bShowDamage)),
    plain_key(ZYN_KEY(messages, bShowCasualties)),
    plain_key(ZYN_KEY(messages, bShowShotDifficulty)),
    plain_key(ZYN_KEY(messages, bShowExperienceGain)),
    plain_key(ZYN_KEY(messages, bShowProficiencyGain)),
    plain_key(ZYN_KEY(messages, bShowScreenshotPath)),
    plain_key(ZYN_KEY(messages, bShowMultiplayerChat)),
    plain_key(ZYN_KEY(messages, bShowMultiplayerTeamChat)),
    clamped_key(ZYN_KEY(messages, iMultiplayerKills), 0, 4),
    plain_key(ZYN_KEY(messages, uMultiplayerChatColor)),
    plain_key(ZYN_KEY(messages, uMultiplayerTeamChatColor)),
    plain_key(ZYN_KEY(messages, iMaxNumNotificationMessages)),
    plain_key(ZYN_KEY(messages, bFixNotificationMessages)),
    plain_key(ZYN_KEY(messages, vNotificationMessagesPosition)),
};
static_assert(std::size(kMessagesKeys) == 14);

// The player limit is the only key here that updates a second value. Its entry wraps a clamped key
// in a derived one, so that team_record_count follows the limit after clamping: 5000 is held to
// 1000 and gives 1001 records, and 1 is raised to 2 and gives 3. A new setting that depends on a
// key can be tied to it in the same way. The announce event is held to 0..127, while ports, buffer
// sizes and timeouts have no range here.
constexpr ConfigKey kNetworkKeys[] = {
    plain_key(ZYN_KEY(network, iUdpReceiveBufferSize)),
    plain_key(ZYN_KEY(network, iUdpSendBufferSize)),
    plain_key(ZYN_KEY(network, iMaxNumServerSearchConnections)),
    plain_key(ZYN_KEY(network, bSecureMasterServerConnection)),
    plain_key(ZYN_KEY(network, sMasterServerUrl)),
    plain_key(ZYN_KEY(network, bLoopbackServer)),
    plain_key(ZYN_KEY(network, sServerAddress)),
    plain_key(ZYN_KEY(network, iServerPort)),
    plain_key(ZYN_KEY(network, sClientAddress)),
    plain_key(ZYN_KEY(network, iClientPort)),
    plain_key(ZYN_KEY(network, bAutoSelectClientPort)),
    plain_key(ZYN_KEY(network, fServerActivityTimeout)),
    plain_key(ZYN_KEY(network, fClientActivityTimeout)),
    plain_key(ZYN_KEY(network, fServerInfoRequestActivityTimeout)),
    plain_key(ZYN_KEY(network, fPlayerInfoRequestActivityTimeout)),
    plain_key(ZYN_KEY(network, bHttpServerQueries)),
    plain_key(ZYN_KEY(network, bBreakKaldrinCompatibility)),
    plain_key(ZYN_KEY(network, bOGPServer)),
    plain_key(ZYN_KEY(network, iOGPServerPort)),
    plain_key(ZYN_KEY(network, bRCONServer)),
    plain_key(ZYN_KEY(network, iRCONServerPort)),
    plain_key(ZYN_KEY(network, sRCONServerPassword)),
    derived_key(clamped_key(ZYN_KEY(network, iNumPlayersLimit), 2, 1000), set_team_record_count),
    clamped_key(ZYN_KEY(network, iMultiplayerEventForAnnounce), 0, 127),
    plain_key(ZYN_KEY(network, bServerLockFov)),
    plain_key(ZYN_KEY(network, bFastDL)),
    plain_key(ZYN_KEY(network, bFastDLUrl)),
};
// The wrapped player limit counts as one entry, beside 25 plain keys and one other clamped key.
static_assert(std::size(kNetworkKeys) == 27);

// The flush interval has no range here, so zero and negative values are not ruled out by the
// table.
constexpr ConfigKey kProfilingKeys[] = {
    plain_key(ZYN_KEY(profiling, bEnabled)),
    plain_key(ZYN_KEY(profiling, iFlushInterval)),
};
static_assert(std::size(kProfilingKeys) == 2);

// The purge time and the number of tries are separate plain keys, and neither is checked against
// the other here.
constexpr ConfigKey kServerListKeys[] = {
    plain_key(ZYN_KEY(server_list, iDeadFavoritesPurgeTime)),
    plain_key(ZYN_KEY(server_list, iDeadFavoritesPurgeTries)),
    plain_key(ZYN_KEY(server_list, bHideOtherModServers)),
};
static_assert(std::size(kServerListKeys) == 3);

// Both volumes are held to 0..1, so 1.5 plays as 1.0 and a negative volume as 0. The channel
// counts and the distance factor are plain keys without a range.
constexpr ConfigKey kSoundKeys[] = {
    clamped_key(ZYN_KEY(sound, fSoundVolume), 0.0f, 1.0f),
    clamped_key(ZYN_KEY(sound, fMusicVolume), 0.0f, 1.0f),
    plain_key(ZYN_KEY(sound, bSound)),
    plain_key(ZYN_KEY(sound, bMusic)),
    plain_key(ZYN_KEY(sound, bUseWinmm)),
    plain_key(ZYN_KEY(sound, bDisableFrequencyVariation)),
    plain_key(ZYN_KEY(sound, iMaxNumChannels)),
    plain_key(ZYN_KEY(sound, iMaxNumVirtualChannels)),
    plain_key(ZYN_KEY(sound, bOcclusion)),
    plain_key(ZYN_KEY(sound, bOcclusionFilter)),
    plain_key(ZYN_KEY(sound, bHrtfFilter)),
    plain_key(ZYN_KEY(sound, bDistanceFilter)),
    plain_key(ZYN_KEY(sound, bWasapiExclusive)),
    plain_key(ZYN_KEY(sound, fDistancePriorityFactor)),
};
static_assert(std::size(kSoundKeys) == 14);

// Spin counts and the number of task threads have no range here, and no entry ties a count to the
// switch for its thread, so each is set independently.
constexpr ConfigKey kThreadsKeys[] = {
    plain_key(ZYN_KEY(threads, bThreadedRenderer)),
    plain_key(ZYN_KEY(threads, bThreadedNetwork)),
    plain_key(ZYN_KEY(threads, bThreadedLogger)),
    plain_key(ZYN_KEY(threads, bThreadedSkeletalAnimation)),
    plain_key(ZYN_KEY(threads, bThreadedVertexBufferWrites)),
    plain_key(ZYN_KEY(threads, bThreadedIndexBufferWrites)),
    plain_key(ZYN_KEY(threads, iNumTaskThreads)),
    plain_key(ZYN_KEY(threads, iTaskCriticalSectionSpinCount)),
    plain_key(ZYN_KEY(threads, iRenderBufferCriticalSectionSpinCount)),
    plain_key(ZYN_KEY(threads, iRenderThreadCriticalSectionSpinCount)),
    plain_key(ZYN_KEY(threads, iAsyncRenderCallsCriticalSectionSpinCount)),
    plain_key(ZYN_KEY(threads, iNetworkCriticalSectionSpinCount)),
    plain_key(ZYN_KEY(threads, iTextureLoadCriticalSectionSpinCount)),
    plain_key(ZYN_KEY(threads, iTextureCreateCriticalSectionSpinCount)),
    plain_key(ZYN_KEY(threads, iTextureUseCriticalSectionSpinCount)),
};
static_assert(std::size(kThreadsKeys) == 15);

}  // namespace

// The tables are private to this file, and these functions are the way to reach them. A span takes
// its length from the array, so no count has to be kept in step here, and it stays valid for the
// whole run because the arrays have static storage. The entries are const: a caller can walk them
// but not change a range.
std::span<const ConfigKey> dedicated_server_keys() { return kDedicatedServerKeys; }
std::span<const ConfigKey> font_keys() { return kFontKeys; }
std::span<const ConfigKey> general_keys() { return kGeneralKeys; }
std::span<const ConfigKey> http_keys() { return kHttpKeys; }
std::span<const ConfigKey> input_keys() { return kInputKeys; }
std::span<const ConfigKey> log_keys() { return kLogKeys; }
std::span<const ConfigKey> messages_keys() { return kMessagesKeys; }
std::span<const ConfigKey> network_keys() { return kNetworkKeys; }
std::span<const ConfigKey> profiling_keys() { return kProfilingKeys; }
std::span<const ConfigKey> server_list_keys() { return kServerListKeys; }
std::span<const ConfigKey> sound_keys() { return kSoundKeys; }
std::span<const ConfigKey> threads_keys() { return kThreadsKeys; }

}  // namespace zyn::config
