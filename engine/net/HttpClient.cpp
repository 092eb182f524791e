/*
 * Runs HTTP exchanges on one curl multi handle without blocking. Send checks the spec, sets up a
 * Transfer and adds it to the multi handle; Poll lets curl work, and curl's callbacks write
 * headers, body and progress into the shared HttpRequest. Finished, failed and aborted exchanges
 * all end in one ready queue, and Poll calls their callbacks from there, never Send. A Transfer
 * must leave the multi handle before it is destroyed.
 */
#include "engine/net/HttpClient.hpp"

#include <curl/curl.h>

#include <algorithm>
#include <array>
#include <deque>
#include <string_view>
#include <vector>

namespace eng::net {

// The client's write access to a request; HttpRequest exposes only reads.
struct HttpRequestWriter {
    static bool AbortRequested(const HttpRequest& r) { return r.m_abortRequested; }
    static void Finish(HttpRequest& r, HttpResult result, int status, std::string error) {
        r.Finish(result, status, std::move(error));
    }
    static void StartAnswer(HttpRequest& r) {
        // A redirect or an interim answer: only the final one's headers and body count.
        r.m_responseHeaders.Clear();
        r.m_body.clear();
        r.m_downloaded.store(0, std::memory_order_relaxed);
    }
    static HttpHeaders& Headers(HttpRequest& r) { return r.m_responseHeaders; }
    static void AppendBody(HttpRequest& r, std::string_view data) {
        r.m_body.append(data);
        r.m_downloaded.store(r.m_body.size(), std::memory_order_relaxed);
    }
    static void SetProgress(HttpRequest& r, float down, float up) {
        r.m_downloadProgress.store(down, std::memory_order_relaxed);
        r.m_uploadProgress.store(up, std::memory_order_relaxed);
    }
};

namespace {

using Writer = HttpRequestWriter;

constexpr long MAX_REDIRECTS = 32;

// The static local makes the global set-up run once, however many clients are created.
void InitCurlOnce() {
    static const CURLcode code = curl_global_init(CURL_GLOBAL_DEFAULT);
    (void)code;
}

// Letters, digits and these marks may appear in a method or header name; a space, colon or control
// character is refused.
bool IsTokenChar(char c) {
    if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')) return true;
    return std::string_view("!#$%&'*+-.^_`|~").find(c) != std::string_view::npos;
}

bool IsToken(std::string_view s) {
    return !s.empty() && std::all_of(s.begin(), s.end(), IsTokenChar);
}

// Rejects anything that would let a value end the header line early.
bool IsSafeText(std::string_view s) {
    // The length 3 is given explicitly because the set contains a NUL, at which a plain literal
    // would end.
    return s.find_first_of(std::string_view("\r\n\0", 3)) == std::string_view::npos;
}

// Returns a view into the caller's bytes, empty when there is nothing but white space.
std::string_view Trim(std::string_view s) {
    const auto first = s.find_first_not_of(" \t\r\n");
    if (first == std::string_view::npos) return {};
    const auto last = s.find_last_not_of(" \t\r\n");
    return s.substr(first, last - first + 1);
}

float Fraction(curl_off_t now, curl_off_t total) {
    // curl reports a total of 0 while the size is unknown. Otherwise 50 of 200 bytes gives 0.25.
    if (total <= 0) return 0.0f;
    return std::clamp(static_cast<float>(static_cast<double>(now) / static_cast<double>(total)), 0.0f, 1.0f);
}

struct Transfer {
    CURL* easy = nullptr;
    curl_slist* headers = nullptr;
    std::shared_ptr<HttpRequest> request;
    std::function<void(const HttpRequest&)> onDone;
    std::string body; // curl reads the upload from here, so it lives as long as the transfer
    std::string statusLine;
    std::array<char, CURL_ERROR_SIZE> error{};

    Transfer() = default;
    Transfer(const Transfer&) = delete;
    Transfer& operator=(const Transfer&) = delete;
    // The easy handle goes first because it still refers to the header list. Freeing a null list
    // does nothing.
    ~Transfer() {
        if (easy != nullptr) curl_easy_cleanup(easy);
        curl_slist_free_all(headers);
    }
};

size_t OnBody(char* data, size_t size, size_t count, void* user) {
    auto& t = *static_cast<Transfer*>(user);
    // Any return other than the byte count makes curl give up the transfer.
    if (Writer::AbortRequested(*t.request)) return CURL_WRITEFUNC_ERROR;
    Writer::AppendBody(*t.request, std::string_view(data, size * count));
    return size * count;
}

// curl calls this for each complete header line, including the status line and the blank line that
// ends the block. The blank line has no colon and so adds nothing.
size_t OnHeaderLine(char* data, size_t size, size_t count, void* user) {
    auto& t = *static_cast<Transfer*>(user);
    const std::string_view raw(data, size * count);
    const std::string_view line = Trim(raw);
    HttpHeaders& headers = Writer::Headers(*t.request);
    if (raw.starts_with("HTTP/")) {
        Writer::StartAnswer(*t.request);
        t.statusLine = std::string(line);
    } else if (!raw.empty() && (raw[0] == ' ' || raw[0] == '\t')) {
        // Obsolete line folding: servers must not send it, so it is not worth guessing at.
    } else if (const auto colon = line.find(':'); colon != std::string_view::npos && colon > 0) {
        // Splits at the first colon only, so "X-Time: 12:30" gives the name "X-Time" and the value
        // "12:30".
        headers.Add(Trim(line.substr(0, colon)), Trim(line.substr(colon + 1)));
    }
    return size * count;
}

int OnProgress(void* user, curl_off_t downTotal, curl_off_t downNow, curl_off_t upTotal, curl_off_t upNow) {
    auto& t = *static_cast<Transfer*>(user);
    // A non-zero return tells curl to abort the transfer.
    if (Writer::AbortRequested(*t.request)) return 1;
    Writer::SetProgress(*t.request, Fraction(downNow, downTotal), Fraction(upNow, upTotal));
    return 0;
}

// A transport failure has status 0 and prefers the text in curl's error buffer over the generic
// one. An HTTP error such as 404 still counts as CURLE_OK for curl, so the status decides here:
// 404 becomes ProtocolError, 204 Success.
void FinishFromCurl(Transfer& t, CURLcode code) {
    if (code != CURLE_OK) {
        std::string text = t.error[0] != '\0' ? std::string(t.error.data()) : curl_easy_strerror(code);
        Writer::Finish(*t.request, HttpResult::ConnectionError, 0, std::move(text));
        return;
    }
    long status = 0;
    curl_easy_getinfo(t.easy, CURLINFO_RESPONSE_CODE, &status);
    if (status >= 400) {
        std::string text = t.statusLine.empty() ? "HTTP " + std::to_string(status) : t.statusLine;
        Writer::Finish(*t.request, HttpResult::ProtocolError, static_cast<int>(status), std::move(text));
    } else {
        Writer::Finish(*t.request, HttpResult::Success, static_cast<int>(status), {});
    }
}

// Shares ownership of the request, so the callback can still read it after its Transfer is gone.
struct Completion {
    std::shared_ptr<HttpRequest> request;
    std::function<void(const HttpRequest&)> onDone;
};

} // namespace

struct HttpClient::Impl {
    CURLM* multi = nullptr;
    std::vector<std::unique_ptr<Transfer>> transfers;
    std::deque<Completion> ready;
    std::string caFile;
    bool polling = false;

    // Ends the request at once but only queues its callback, so a caller of Send gets the request
    // back before onDone runs.
    std::shared_ptr<HttpRequest> Fail(std::shared_ptr<HttpRequest> request,
                                      std::function<void(const HttpRequest&)> onDone, std::string why) {
        Writer::Finish(*request, HttpResult::ConnectionError, 0, std::move(why));
        ready.push_back({request, std::move(onDone)});
        return request;
    }

    // Takes the transfer out of the list and off the multi handle, in time for the caller to
    // destroy it. Gives null for a handle that is not in the list.
    std::unique_ptr<Transfer> Detach(CURL* easy) {
        const auto it =
            std::find_if(transfers.begin(), transfers.end(), [&](const auto& t) { return t->easy == easy; });
        if (it == transfers.end()) return nullptr;
        std::unique_ptr<Transfer> t = std::move(*it);
        transfers.erase(it);
        curl_multi_remove_handle(multi, easy);
        return t;
    }
};

HttpClient::HttpClient() : m_impl(std::make_unique<Impl>()) {
    InitCurlOnce();
    m_impl->multi = curl_multi_init();
}

HttpClient::~HttpClient() {
    for (auto& t : m_impl->transfers) {
        curl_multi_remove_handle(m_impl->multi, t->easy);
        // A request the caller has already aborted is done and keeps its result.
        if (!t->request->IsDone()) Writer::Finish(*t->request, HttpResult::Aborted, 0, "Request aborted");
    }
    // The easy handles are cleaned up before the multi handle they were attached to.
    m_impl->transfers.clear();
    if (m_impl->multi != nullptr) curl_multi_cleanup(m_impl->multi);
}

void HttpClient::SetCaFile(std::string path) {
    m_impl->caFile = std::move(path);
}

std::size_t HttpClient::InFlightCount() const {
    return m_impl->transfers.size();
}

std::shared_ptr<HttpRequest> HttpClient::Send(HttpRequestSpec spec) {
    Impl& impl = *m_impl;
    auto request = std::make_shared<HttpRequest>(spec.method, spec.url);
    if (!IsToken(spec.method)) return impl.Fail(request, std::move(spec.onDone), "Invalid request method");
    if (spec.url.empty() || !IsSafeText(spec.url))
        return impl.Fail(request, std::move(spec.onDone), "Invalid URL");
    for (const HttpHeader& h : spec.headers.Entries()) {
        if (!IsToken(h.name) || !IsSafeText(h.value))
            return impl.Fail(request, std::move(spec.onDone), "Invalid request header: " + h.name);
    }
    if (impl.multi == nullptr)
        return impl.Fail(request, std::move(spec.onDone), "HTTP transport unavailable");

    auto t = std::make_unique<Transfer>();
    t->easy = curl_easy_init();
    if (t->easy == nullptr) return impl.Fail(request, std::move(spec.onDone), "HTTP transport unavailable");
    t->request = request;
    t->onDone = std::move(spec.onDone);
    CURL* easy = t->easy;

    curl_easy_setopt(easy, CURLOPT_URL, spec.url.c_str());
    // curl keeps raw pointers to the Transfer, its error buffer and its body. It lives on the
    // heap, so its address holds when it moves into the transfers list.
    curl_easy_setopt(easy, CURLOPT_PRIVATE, t.get());
    curl_easy_setopt(easy, CURLOPT_ERRORBUFFER, t->error.data());
    // CURLOPT_NOSIGNAL stays off: name look-ups are threaded anyway, and curl then keeps a peer that closed
    // the connection from raising SIGPIPE in the game.
    curl_easy_setopt(easy, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(easy, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(easy, CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt(easy, CURLOPT_MAXREDIRS, MAX_REDIRECTS);
    curl_easy_setopt(easy, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(easy, CURLOPT_SSL_VERIFYHOST, 2L);
    curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, OnBody);
    curl_easy_setopt(easy, CURLOPT_WRITEDATA, t.get());
    curl_easy_setopt(easy, CURLOPT_HEADERFUNCTION, OnHeaderLine);
    curl_easy_setopt(easy, CURLOPT_HEADERDATA, t.get());
    curl_easy_setopt(easy, CURLOPT_XFERINFOFUNCTION, OnProgress);
    curl_easy_setopt(easy, CURLOPT_XFERINFODATA, t.get());
    curl_easy_setopt(easy, CURLOPT_NOPROGRESS, 0L);
    if (spec.timeout.count() > 0)
        curl_easy_setopt(easy, CURLOPT_TIMEOUT_MS, static_cast<long>(spec.timeout.count()));
    // The request's own setting wins even when empty; an empty path leaves curl's default trust
    // store in place.
    const std::string& caFile = spec.caFile ? *spec.caFile : impl.caFile;
    if (!caFile.empty()) curl_easy_setopt(easy, CURLOPT_CAINFO, caFile.c_str());

    const std::string& method = spec.method;
    // An empty POST or PUT still goes through the body branch, with length 0. A HEAD request drops
    // any body it was given.
    const bool sendsBody = method != "HEAD" && (!spec.body.empty() || method == "POST" || method == "PUT");
    if (method == "HEAD") {
        curl_easy_setopt(easy, CURLOPT_NOBODY, 1L);
    } else if (sendsBody) {
        t->body = std::move(spec.body);
        // The explicit size lets a body with NUL bytes go out whole. curl does not copy the data,
        // hence the move into the Transfer first.
        curl_easy_setopt(easy, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(t->body.size()));
        curl_easy_setopt(easy, CURLOPT_POSTFIELDS, t->body.data());
        // Plain POST keeps curl's own verb so a 303 turns into a GET as it should.
        if (method != "POST") curl_easy_setopt(easy, CURLOPT_CUSTOMREQUEST, method.c_str());
    } else if (method != "GET") {
        curl_easy_setopt(easy, CURLOPT_CUSTOMREQUEST, method.c_str());
    }

    for (const HttpHeader& h : spec.headers.Entries()) {
        // "Name;" is how curl sends a header with an empty value.
        const std::string line = h.value.empty() ? h.name + ";" : h.name + ": " + h.value;
        t->headers = curl_slist_append(t->headers, line.c_str());
    }
    // In curl's list a bare "Name:" removes that header, so an empty body goes out without a type.
    if (sendsBody && !spec.headers.Has("Content-Type")) {
        // curl would label a raw body as a form; say what it is instead.
        t->headers = curl_slist_append(
            t->headers, t->body.empty() ? "Content-Type:" : "Content-Type: application/octet-stream");
    }
    // No 100-continue round trip before large bodies.
    if (!spec.headers.Has("Expect")) t->headers = curl_slist_append(t->headers, "Expect:");
    // curl does not copy the list; the Transfer frees it.
    curl_easy_setopt(easy, CURLOPT_HTTPHEADER, t->headers);

    // The handle never joined the multi handle, so t can simply be destroyed on return, without
    // Detach.
    if (curl_multi_add_handle(impl.multi, easy) != CURLM_OK) {
        t->request.reset();
        return impl.Fail(request, std::move(t->onDone), "HTTP transport unavailable");
    }
    impl.transfers.push_back(std::move(t));
    return request;
}

void HttpClient::Poll() {
    Impl& impl = *m_impl;
    if (impl.polling) return;
    impl.polling = true;
    // Clears the flag on every way out, including a callback that throws.
    struct Reset {
        bool& flag;
        ~Reset() { flag = false; }
    } reset{impl.polling};

    for (std::size_t i = 0; i < impl.transfers.size();) {
        if (Writer::AbortRequested(*impl.transfers[i]->request)) {
            // i stays put, as Detach moves the next transfer into this slot. Abort has already
            // finished the request, so only its callback is still due.
            std::unique_ptr<Transfer> t = impl.Detach(impl.transfers[i]->easy);
            impl.ready.push_back({std::move(t->request), std::move(t->onDone)});
        } else {
            ++i;
        }
    }

    if (!impl.transfers.empty()) {
        int running = 0;
        curl_multi_perform(impl.multi, &running);
        int left = 0;
        while (CURLMsg* msg = curl_multi_info_read(impl.multi, &left)) {
            if (msg->msg != CURLMSG_DONE) continue;
            // Copied out before Detach, because removing the handle from the multi handle
            // invalidates msg.
            const CURLcode code = msg->data.result;
            std::unique_ptr<Transfer> t = impl.Detach(msg->easy_handle);
            if (t == nullptr) continue;
            FinishFromCurl(*t, code);
            impl.ready.push_back({std::move(t->request), std::move(t->onDone)});
        }
    }

    // Only what was ready before the first callback: a callback that re-sends a request that fails at once
    // must not keep this frame busy. Popped one at a time so a throwing callback leaves the rest queued.
    for (std::size_t due = impl.ready.size(); due > 0 && !impl.ready.empty(); --due) {
        // Moved out of the queue before the call, since the callback may use Send, which can
        // append to the queue. With two entries due, a third added by a callback waits for the
        // next Poll.
        Completion c = std::move(impl.ready.front());
        impl.ready.pop_front();
        if (c.onDone) c.onDone(*c.request);
    }
}

} // namespace eng::net
