#pragma once
// A batch of requests sent through the server one after the other. The list callback receives
// every answer, in arrival order, once all of them succeeded; a failed answer is dropped (the
// server has shown its error box), so one failure, or an id with no handler, means the list
// callback never runs. Each buffer's own callback runs for its successful answer.
//
//   MultiPacketRequester batch;
//   batch.add(std::make_shared<C2S_GetCars>()).add(std::make_shared<C2S_GetItems>(), onItems);
//   batch.request([](const std::vector<std::shared_ptr<S2C>>& answers) { ... });

#include "server/framework/LocalPacket.h"

#include <functional>
#include <memory>
#include <vector>

namespace KorvaneHelper {

class MultiPacketRequester {
public:
    using Callback = std::function<void(std::shared_ptr<S2C>)>;
    using ListCallback = std::function<void(const std::vector<std::shared_ptr<S2C>>&)>;

    struct Buffer {
        std::shared_ptr<C2S> c2s;
        Callback callback;
    };

    // Appends a request; gives the requester back so that calls chain.
    MultiPacketRequester& add(std::shared_ptr<C2S> c2s, Callback callback = {});
    // Sends every buffer (again, with a fresh count, when called twice).
    void request(ListCallback callback = {});

    const std::vector<Buffer>& buffers() const { return m_buffers; }

private:
    std::vector<Buffer> m_buffers;
};

}  // namespace KorvaneHelper
