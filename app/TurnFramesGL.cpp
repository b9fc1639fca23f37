#include "app/TurnFramesGL.h"

#include <algorithm>
#include <cmath>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <omp.h>
#include <string_view>
#include <thread>

#include "parts/PartsA.h"
#include "parts/PartsGLArrays.h"
#include "platform/GL.h"
#include "platform/GLContext.h"
#include "platform/Wnd.h"
#include "system/Abort.h"

namespace {

// The window context's depth bits (OpGL's), which the shares' contexts
// share so that their depths order fragments as the window's would.
constexpr int kDepthBits = 24;
constexpr uint32_t kDepthMask = 0xFFFFFF;
constexpr int kMaxShares = 8;

// The axis presets project without the transform.
bool ProjectsDirectly(const EyeM& eye) { return std::string_view("nfcrl").find(char(eye.m_code)) != std::string_view::npos; }

// The eye's map of a model row (x, y, z, 1) to (view x, depth, view z, w)
// as rows r[k][j]: the transform, or for the axis presets the affine map
// read off the projection of the origin and the unit points.
void EyeRows(const EyeM& eye, double r[4][4])
{
    if (!ProjectsDirectly(eye)) {
        for (int k = 0; k < 4; ++k)
            for (int j = 0; j < 4; ++j)
                r[k][j] = eye.m_transform.Value(k, j);
        return;
    }
    auto view = [&eye](double x, double y, double z) {
        double depth = 0;
        const P2 p = eye.ProjectPoint(x, y, z, &depth);
        return P3(p.x, depth, p.y);
    };
    const P3 o = view(0, 0, 0);
    const P3 axes[3] = {view(1, 0, 0), view(0, 1, 0), view(0, 0, 1)};
    for (int k = 0; k < 3; ++k) {
        r[k][0] = axes[k].x - o.x;
        r[k][1] = axes[k].y - o.y;
        r[k][2] = axes[k].z - o.z;
        r[k][3] = 0;
    }
    r[3][0] = o.x;
    r[3][1] = o.y;
    r[3][2] = o.z;
    r[3][3] = 1;
}

// The box corners' depths.
void DepthRange(const EyeM& eye, const Box3& box, double& nearest, double& farthest)
{
    nearest = HUGE_VAL;
    farthest = -HUGE_VAL;
    for (int i = 0; i < 8; ++i) {
        double depth = 0;
        eye.ProjectPoint(i & 1 ? box.max.x : box.min.x, i & 2 ? box.max.y : box.min.y, i & 4 ? box.max.z : box.min.z,
                         &depth);
        nearest = std::min(nearest, depth);
        farthest = std::max(farthest, depth);
    }
    // Room for lines on the box's faces, and a depth range for a flat model.
    const double pad = std::max(1e-3 * std::max(std::fabs(nearest), std::fabs(farthest)), 0.05 * (farthest - nearest));
    nearest -= pad > 0 ? pad : 1;
    farthest += pad > 0 ? pad : 1;
}

} // namespace

ViewMatricesGL MakeViewMatricesGL(const EyeM& eye, const Map2D& map, const CRect& view, const Box3& box)
{
    ViewMatricesGL m;
    double r[4][4];
    EyeRows(eye, r);
    // Eye coordinates (view x, view z, -depth, w): the viewer looks down -z.
    // OpenGL clips away every point of negative w, so a transform whose w
    // is negative is taken negated: the same points.
    const P3 middle = (box.min + box.max) * 0.5;
    const double w = middle.x * r[0][3] + middle.y * r[1][3] + middle.z * r[2][3] + r[3][3];
    const double sign = w < 0 ? -1 : 1;
    for (int k = 0; k < 4; ++k) {
        m.modelview[k * 4 + 0] = sign * r[k][0];
        m.modelview[k * 4 + 1] = sign * r[k][2];
        m.modelview[k * 4 + 2] = -sign * r[k][1];
        m.modelview[k * 4 + 3] = sign * r[k][3];
    }
    // Device x = scale signX vx + (x0 + offsetX), y = scale signY vz + (y0 -
    // offsetY), rows counted from the top; the viewport covers the view.
    const double width = std::max(1, view.Width()), h = std::max(1, view.Height());
    const double ax = map.m_scale * map.m_signX, bx = map.m_device.x0 + map.m_offsetX - view.left;
    const double ay = map.m_scale * map.m_signY, by = map.m_device.y0 - map.m_offsetY - view.top;
    double nearest = 0, farthest = 0;
    DepthRange(eye, box, nearest, farthest);
    const double span = farthest - nearest;
    m.projection[0] = 2 * ax / width;
    m.projection[12] = 2 * bx / width - 1;
    m.projection[5] = -2 * ay / h;
    m.projection[13] = 1 - 2 * by / h;
    m.projection[10] = -2 / span;
    m.projection[14] = -2 * nearest / span - 1;
    m.projection[15] = 1;
    return m;
}

// A context of its own drawing one share of the model on a thread of its
// own: its picture (rows top-down) and, after its frame, its depth buffer
// (rows bottom-up, as OpenGL counts), valid until its next frame.
struct TurnFramesGL::Share {
    std::unique_ptr<GLContext> context;
    std::vector<uint32_t> colour;
    const uint32_t* depth = nullptr;
    size_t first = 0, last = 0;
    bool lit = false;  // its light set in this turn
};

// Threads kept from frame to frame, one a share after the first: Run gives
// each the same job with its index, and Wait returns when all have done
// it. A thread leaves its context released when it ends.
class TurnFramesGL::ShareWorkers {
public:
    explicit ShareWorkers(int count)
    {
        for (int i = 0; i < count; ++i)
            m_threads.emplace_back([this, i] { Loop(i); });
    }
    ~ShareWorkers()
    {
        {
            std::lock_guard guard(m_lock);
            m_stop = true;
        }
        m_wake.notify_all();
        for (std::thread& t : m_threads)
            t.join();
    }
    int Count() const { return int(m_threads.size()); }
    void Run(std::function<void(int)> job)
    {
        {
            std::lock_guard guard(m_lock);
            m_job = std::move(job);
            m_busy = Count();
            ++m_round;
        }
        m_wake.notify_all();
    }
    void Wait()
    {
        std::unique_lock guard(m_lock);
        m_done.wait(guard, [this] { return m_busy == 0; });
    }

private:
    void Loop(int index)
    {
        unsigned seen = 0;
        for (;;) {
            std::function<void(int)> job;
            {
                std::unique_lock guard(m_lock);
                m_wake.wait(guard, [&] { return m_stop || m_round != seen; });
                if (m_stop)
                    break;
                seen = m_round;
                job = m_job;
            }
            job(index);
            std::lock_guard guard(m_lock);
            if (--m_busy == 0)
                m_done.notify_one();
        }
        GLContext::ReleaseCurrent();
    }

    std::mutex m_lock;
    std::condition_variable m_wake, m_done;
    std::function<void(int)> m_job;
    unsigned m_round = 0;
    int m_busy = 0;
    bool m_stop = false;
    std::vector<std::thread> m_threads;
};

TurnFramesGL::TurnFramesGL() = default;

TurnFramesGL::~TurnFramesGL()
{
    m_guard.reset();
    m_workers.reset();
    m_shareContexts.clear();
    if (m_wnd && !m_failed)
        m_gl.OnDestroy();
}

void TurnFramesGL::EndTurn()
{
    m_guard.reset();
    m_lit = false;
    for (auto& share : m_shareContexts)
        share->lit = false;
}

bool TurnFramesGL::Prepare(CWnd* wnd)
{
    if (m_failed)
        return false;
    if (m_wnd == wnd)
        return true;
    if (m_wnd)
        return false;
    m_wnd = wnd;
    m_gl.SetWnd(wnd);
    m_failed = !m_gl.OnCreate(nullptr);
    return !m_failed;
}

int TurnFramesGL::AutomaticShares(size_t primitives, unsigned processors)
{
    if (primitives < kSharesFrom)
        return 1;
    return int(std::clamp(processors, 1u, unsigned(kAutomaticSharesAtMost)));
}

int TurnFramesGL::SharesFor(bool blends, size_t primitives) const
{
    // Shares joined by depth keep the pixels only where nothing blends.
    if (m_immediate || blends)
        return 1;
    if (m_sharesWanted == 0)
        return AutomaticShares(primitives, unsigned(omp_get_num_procs()));
    return std::min(m_sharesWanted, kMaxShares);
}

bool TurnFramesGL::Record(PartsA& model, unsigned generation)
{
    if (m_recorded && m_generation == generation && m_shares == SharesFor(m_blends, m_primitives)
        && m_recordedImmediate == m_immediate)
        return true;
    m_recorded = true;
    m_generation = generation;
    m_recordedImmediate = m_immediate;
    if (m_immediate) {
        m_arrays.reset();
        m_shares = 1;
        MakeShares();
        if (!m_list)
            m_list = glGenLists(1);
        glNewList(m_list, GL_COMPILE);
        // The drawing reads the parts only (a part without display parts
        // makes them first).
        model.MakeDisplayData2(m_gl, 0, 0);
        glEndList();
        return true;
    }
    m_arrays = std::make_unique<PartsGLArrays>();
    m_arrays->Build(model);
    m_primitives = m_arrays->GetCount();
    m_blends = m_arrays->Blends();
    m_shares = SharesFor(m_blends, m_primitives);
    MakeShares();
    return true;
}

void TurnFramesGL::MakeShares()
{
    const int others = m_shares - 1;
    if (int(m_shareContexts.size()) != others) {
        m_workers.reset();
        m_shareContexts.clear();
        for (int i = 0; i < others; ++i)
            m_shareContexts.push_back(std::make_unique<Share>());
        if (others > 0)
            m_workers = std::make_unique<ShareWorkers>(others);
    }
    for (int i = 0; i < others; ++i) {
        m_shareContexts[i]->first = m_primitives * (i + 1) / m_shares;
        m_shareContexts[i]->last = m_primitives * (i + 2) / m_shares;
    }
}

void TurnFramesGL::BeginFrame(OpGL& gl, const ViewMatricesGL& m, int width, int height, bool light)
{
    glViewport(0, 0, width, height);
    glClearColor(1, 1, 1, 1);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glEnable(GL_DEPTH_TEST);
    glEnable(GL_NORMALIZE);
    glMatrixMode(GL_PROJECTION);
    glLoadMatrixd(m.projection.data());
    // The light stays with the viewer while the model turns.
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    if (light) {
        // The light's settings are read by one thread at a time.
        static std::mutex lightLock;
        std::lock_guard guard(lightLock);
        gl.SetLight(nullptr);
    }
    glLoadMatrixd(m.modelview.data());
}

void TurnFramesGL::DrawShare(Share& share, const ViewMatricesGL& m, int width, int height)
{
    share.depth = nullptr;
    const size_t pixels = size_t(width) * height;
    // The context stays current on its thread from frame to frame while the
    // size holds.
    if (share.colour.size() != pixels || GLContext::Current() != share.context.get()) {
        // Released first: releasing finishes into the picture it had.
        GLContext::ReleaseCurrent();
        if (!share.context)
            share.context = GLContext::Create(kDepthBits);
        share.colour.resize(pixels);
        if (!share.context || !share.context->MakeCurrent(share.colour.data(), width, height, width * 4))
            return;
    }
    BeginFrame(m_gl, m, width, height, !share.lit);
    share.lit = true;
    m_arrays->Draw(m_gl, share.first, share.last);
    glFinish();
    int bytes = 0;
    const void* depth = share.context->DepthBuffer(&bytes);
    if (bytes == 4)
        share.depth = static_cast<const uint32_t*>(depth);
}

bool TurnFramesGL::DrawShares(const ViewMatricesGL& m, int width, int height)
{
    m_workers->Run([&](int i) { DrawShare(*m_shareContexts[i], m, width, height); });
    // The first share meanwhile in the window's context, finished into the
    // window's picture.
    BeginFrame(m_gl, m, width, height, !m_lit);
    m_lit = true;
    m_arrays->Draw(m_gl, 0, m_primitives / m_shares);
    glFinish();
    m_workers->Wait();
    int bytes = 0;
    const auto* depth = static_cast<const uint32_t*>(GLContext::Current()->DepthBuffer(&bytes));
    bool drawn = depth && bytes == 4;
    for (const auto& share : m_shareContexts)
        drawn = drawn && share->depth;
    if (!drawn) {
        // Recorded afresh at the next frame.
        m_recorded = false;
        return false;
    }
    // The window's context has drawn nothing since it finished: releasing it
    // leaves the joined picture as it stands.
    uint32_t* picture = static_cast<uint32_t*>(m_gl.GetWindowImage().GetBits());
    const int bands = m_workers->Count() + 1;
    m_workers->Run([&](int i) {
        JoinShares(picture, depth, width, height, height * (i + 1) / bands, height * (i + 2) / bands);
    });
    JoinShares(picture, depth, width, height, 0, height / bands);
    m_workers->Wait();
    return true;
}

void TurnFramesGL::JoinShares(uint32_t* picture, const uint32_t* depth, int width, int height, int rowBegin,
                              int rowEnd) const
{
    // As one context drawing the shares in order keeps the first of the
    // nearest (depth test LESS).
    std::vector<uint32_t> nearest(width);
    for (int y = rowBegin; y < rowEnd; ++y) {
        uint32_t* out = picture + size_t(y) * width;
        const size_t depthRow = size_t(height - 1 - y) * width;
        for (int x = 0; x < width; ++x)
            nearest[x] = depth[depthRow + x] & kDepthMask;
        for (const auto& share : m_shareContexts) {
            const uint32_t* colour = &share->colour[size_t(y) * width];
            const uint32_t* shareDepth = share->depth + depthRow;
            for (int x = 0; x < width; ++x) {
                const uint32_t d = shareDepth[x] & kDepthMask;
                if (d < nearest[x]) {
                    nearest[x] = d;
                    out[x] = colour[x];
                }
            }
        }
    }
}

bool TurnFramesGL::Draw(CWnd* wnd, PartsA& model, unsigned generation, const EyeM& eye, const Map2D& map,
                        const CRect& view)
{
    if (!wnd || view.Width() <= 0 || view.Height() <= 0 || !Prepare(wnd))
        return false;
    // One pair of crash-guard writes a turn, not one a frame.
    if (!m_immediate && !m_guard) {
        m_guard = std::make_unique<Abort>(L"::SwapBuffers", 1);
        if (!m_guard->CanRun()) {
            m_guard.reset();
            return false;
        }
    }
    const int width = view.Width(), height = view.Height();
    m_gl.OnSize(0, width, height);
    if (!m_gl.MakeCurrent(this))
        return false;
    const ViewMatricesGL m = MakeViewMatricesGL(eye, map, view, m_extent.Of(model, generation));
    bool drawn = Record(model, generation);
    if (drawn && m_shares > 1) {
        drawn = DrawShares(m, width, height);
    } else if (drawn) {
        // The light stays in the context for the rest of the turn: its
        // settings are read at the turn's first frame.
        BeginFrame(m_gl, m, width, height, m_immediate || !m_lit);
        m_lit = true;
        if (m_arrays)
            m_arrays->Draw(m_gl, 0, m_primitives);
        else
            glCallList(m_list);
    }
    // Ending the drawing finishes the frame into the window's picture.
    return m_gl.MakeCurrent(nullptr) != 0 && drawn;
}
