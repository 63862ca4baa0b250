/*
 * Sends the queued requests in order and hands each successful answer to its own callback, then
 * all of them to the list callback. The queue is not emptied.
 */
#include "server/framework/MultiPacketRequester.h"

#include "server/framework/LocalServer.h"

namespace KorvaneHelper {

MultiPacketRequester& MultiPacketRequester::add(std::shared_ptr<C2S> c2s, Callback callback) {
    m_buffers.push_back(Buffer{std::move(c2s), std::move(callback)});
    return *this;
}

void MultiPacketRequester::request(ListCallback callback) {
    LocalServer* server = LocalServer::instance();
    if (!server) return;
    struct State {
        size_t received = 0;
        std::vector<std::shared_ptr<S2C>> answers;
    };
    // Shared by the answer callbacks, so it outlives this call when a handler answers late.
    auto state = std::make_shared<State>();
    const size_t total = m_buffers.size();
    // Copies of the buffers: a requester dropped by a callback does not take them along.
    const std::vector<Buffer> buffers = m_buffers;
    for (const Buffer& buffer : buffers) {
        server->request<S2C>(buffer.c2s, [state, total, callback, own = buffer.callback](std::shared_ptr<S2C> s2c) {
            // A failed answer is not counted: with 3 requests and one failure, received stops at 2
            // and the list callback does not run.
            if (!s2c->isSuccess()) return;
            state->answers.push_back(s2c);
            if (own) own(s2c);
            ++state->received;
            if (state->received == total && callback) callback(state->answers);
        });
    }
}

}  // namespace KorvaneHelper
