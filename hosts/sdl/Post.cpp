// The desktop's web request over libcurl: one short-lived thread a request, so neither the UI thread
// nor the frame thread ever waits for the network.
#include <curl/curl.h>

#include <mutex>
#include <thread>

#include "SdlBackend.h"

namespace gw::platform {
namespace {

constexpr std::size_t kMaxAnswer = 1u << 20;

std::size_t Append(char* data, std::size_t size, std::size_t count, void* user) {
    auto& answer = *static_cast<std::string*>(user);
    const std::size_t n = size * count;
    if (answer.size() + n > kMaxAnswer) return 0;  // ends the transfer as failed
    answer.append(data, n);
    return n;
}

// The status of the answer (0 for none) and its body.
int Post(const std::string& address, const std::string& type, const std::string& body, unsigned timeoutMs,
         std::string& answer) {
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
    CURL* curl = curl_easy_init();
    if (!curl) return 0;
    curl_slist* headers = nullptr;
    headers = curl_slist_append(headers, ("Content-Type: " + type).c_str());
    // The body goes at once rather than after a wait for "100 Continue".
    headers = curl_slist_append(headers, "Expect:");
    curl_easy_setopt(curl, CURLOPT_URL, address.c_str());
    curl_easy_setopt(curl, CURLOPT_PROTOCOLS, static_cast<long>(CURLPROTO_HTTP | CURLPROTO_HTTPS));
    curl_easy_setopt(curl, CURLOPT_HTTPHEADER, headers);
    curl_easy_setopt(curl, CURLOPT_POST, 1L);
    curl_easy_setopt(curl, CURLOPT_POSTFIELDS, body.data());
    curl_easy_setopt(curl, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(body.size()));
    curl_easy_setopt(curl, CURLOPT_TIMEOUT_MS, static_cast<long>(timeoutMs));
    curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(timeoutMs));
    // No signals from a thread that is not the main one (name lookups time out without them).
    curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, Append);
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, &answer);
    long status = 0;
    if (curl_easy_perform(curl) == CURLE_OK) curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &status);
    curl_slist_free_all(headers);
    curl_easy_cleanup(curl);
    if (status == 0) answer.clear();
    return static_cast<int>(status);
}

}  // namespace

}  // namespace gw::platform

namespace gw::sdl {

void PostInBackground(std::string address, std::string contentType, std::string body, unsigned timeoutMs,
                      platform::PostDone done) {
    try {
        std::thread([to = std::move(address), type = std::move(contentType), body = std::move(body),
                     timeoutMs, done = std::move(done)] {
            std::string answer;
            const int status = platform::Post(to, type, body, timeoutMs, answer);
            if (done) done(status, std::move(answer));
        }).detach();
    } catch (const std::system_error&) {
        // No thread to be had: as if no answer came.
        if (done) done(0, std::string());
    }
}

}  // namespace gw::sdl
