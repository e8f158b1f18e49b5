// Module scripts' web requests and what else reaches outside the game: GET
// and POST requests handed to the request queue (their answers reach the
// scripts at the next delivery), the delivery on demand, URLs opened by the
// desktop and the outside video player, which this platform does not have.

#include <optional>
#include <string>

#include "core/files/current_module.h"
#include "core/log/log.h"
#include "extension/extension_families.h"
#include "network/http/http_request_queue.h"
#include "operations/presentations/overlay_operands.h"
#include "platform/fs/file_system.h"
#include "platform/process/process.h"
#include "script/interpreter/script_errors.h"

namespace zyn::extension {

namespace {

constexpr int32_t kHttpMillisecondsPerSecond = 1000;

struct HttpOperationForm {
    int32_t first_optional = 0;  // the success script's operand; the others follow it
    network::HttpMethod method = network::HttpMethod::kGet;
};

// url, user agent[, post data], success script, failure script, raw, timeout seconds.
void send_web_request(script::OperationCall& call, const HttpOperationForm& form)
{
    std::optional<core::EngineString> url = operations::checked_text(call, 0);
    if (!url)
        return;
    std::optional<core::EngineString> body = operations::checked_text(call, 1);
    if (!body)
        return;
    std::string data;
    if (form.method == network::HttpMethod::kPost) {
        std::optional<core::EngineString> text = operations::checked_text(call, 2);
        if (!text)
            return;
        data = text->c_str();
    }
    const int32_t count = call.operand_count();
    const int32_t at = form.first_optional;
    const int32_t success = count > at ? call.ints[at] : network::kNoHttpScript;
    const int32_t failure = count > at + 1 ? call.ints[at + 1] : network::kNoHttpScript;
    const bool raw = count > at + 2 && call.values[at + 2] != 0;
    const int32_t timeout = count > at + 3 && call.ints[at + 3] != 0 ? call.ints[at + 3] * kHttpMillisecondsPerSecond
                                                                     : network::kHttpSettingsTimeout;
    // Operand 1 fills the request's first text, its user agent (empty: the
    // [Http] one); a POST's own data operand is what it sends.
    network::http_request_queue().start_request(url->c_str(), success, failure, raw, timeout, body->c_str(),
                                                form.method, data);
}

void send_http_request(script::OperationCall& call) { send_web_request(call, {2, network::HttpMethod::kGet}); }
void send_http_post_request(script::OperationCall& call) { send_web_request(call, {3, network::HttpMethod::kPost}); }
void deliver_http_results(script::OperationCall& call) { network::http_request_queue().deliver_results(); }

// 3029: url, opened by the desktop's handler with the URL as one argument.
void open_url(script::OperationCall& call)
{
    std::optional<core::EngineString> url = operations::checked_text(call, 0);
    if (!url)
        return;
    const std::string text = url->c_str();
    for (const char* scheme : {"http://", "https://", "ftp://", "ts3server://"}) {
        if (text.rfind(scheme, 0) == 0) {
            if (!platform::open_url(text))
                core::log_warning("Could not open %s", text.c_str());
            return;
        }
    }
    script::report_script_error("Support only http://, https://, ftp:// and ts3server:// urls.");
}

// 3024: file, wait. Only a file inside the module's folder is a video; this
// platform has no outside player, so it is named in the log and skipped.
void play_video(script::OperationCall& call)
{
    std::optional<core::EngineString> file = operations::checked_text(call, 0);
    if (!file)
        return;
    const std::string name = file->c_str();
    if (name.empty() || name.find("..") != std::string::npos || name.front() == '/' || name.front() == '\\' ||
        name.find(':') != std::string::npos) {
        script::report_script_error("play_video: %s is not a file of the module", name.c_str());
        return;
    }
    const std::string path = std::string(core::module_selection().module_path.c_str()) + name;
    if (!platform::file_exists(path))
        return;
    core::log_message("Video %s skipped: no video player on this platform", path.c_str());
}

constexpr operations::OperationEntry kHttpOperationsTable[] = {
    {script::kOpHttpGet, send_http_request},
    {script::kOpPlayVideo, play_video},
    {script::kOpDeliverHttpResults, deliver_http_results},
    {script::kOpOpenUrl, open_url},
    {script::kOpHttpPost, send_http_post_request},
};
static_assert(operations::entries_match(kHttpOperationsTable, kHttpOpcodes));

}  // namespace

std::span<const operations::OperationEntry> http_operations() { return kHttpOperationsTable; }

}  // namespace zyn::extension
