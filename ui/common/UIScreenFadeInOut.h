#pragma once
// The full-screen fade cover (resource 1017). Steps run in order, each taking the cover's alpha
// from where it is to 1 (Out: the screen goes dark) or 0 (In) over its time in game seconds;
// after the last the list is emptied and the callback runs. A new run stops the one under way
// (which never calls back) and starts from the alpha reached. An empty list calls back at once,
// inside run, as does a run on an inactive cover, which takes the last step's alpha at once.
//
//   fade->runFadeOut(1.0f, [] { ... });

#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "engine/core/Routine.h"
#include "engine/ui/CanvasGroup.h"

#include <cstdint>
#include <functional>
#include <vector>

class UIScreenFadeInOut : public engine::Component {
public:
    enum class eFade : int32_t { In = 0, Out = 1 };
    struct Data {
        eFade fadeType = eFade::In;
        float time = 0.0f;
    };

    engine::Ref<engine::CanvasGroup> m_canvasGroup;
    std::vector<Data> m_datas;

    // The cover clear (alpha 0).
    void initialize();
    void addFadeIn(float time) { addData(eFade::In, time); }
    void addFadeOut(float time) { addData(eFade::Out, time); }
    void addData(eFade fadeType, float time) { m_datas.push_back({fadeType, time}); }
    void clear() { m_datas.clear(); }
    void run(std::function<void()> callback);
    void runFadeIn(float time, std::function<void()> callback);
    void runFadeOut(float time, std::function<void()> callback);

    // The cover's alpha; 0 without a canvas group.
    float alpha() const;

private:
    engine::Routine coRun(std::vector<Data> steps, std::function<void()> callback);
    void setAlpha(float alpha);
};
