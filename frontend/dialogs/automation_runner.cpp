// The automation entry: a caller's command script run by a nested command processor, with
// the caller's arrays lent to the model's @POINTER transfers for the length of the call.
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string>

#include "engine/core/command_input.h"
#include "engine/core/command_processor.h"
#include "engine/core/output_channels.h"
#include "frontend/app/kesmo_app.h"
#include "frontend/dialogs/automation_values.h"

namespace {

using namespace automation;

// Every failure of the runner, as the status the caller receives.
enum OLE_ERROR : long {
    // These numbers go back to the caller as they are, so renumbering them would change what
    // existing callers see.
    OLE_OK = 0,
    OLE_NEGATIVE_COUNT = 1,
    OLE_DIVERT_FAILED = 3,
    OLE_NO_SCRIPT = 4,
    OLE_BAD_VALUES = 5,
    OLE_BAD_STARTS = 6,
    OLE_BAD_BOUNDS = 7,
    OLE_VALUES_NOT_LOCKED = 8,
    OLE_NO_MEMORY = 9,
    OLE_TAKE_STACK_FULL = 10,
    OLE_BUSY = 11,
    OLE_EXCEPTION = 12,
};

// The type must match exactly: 0x4000 for by reference, 0x2000 for array and 5 for doubles make
// 0x6005. Being by reference, the array takes PutPointerValues' results in the caller's own
// memory.
constexpr VARTYPE kValuesType = VT_BYREF | VT_ARRAY | VT_R8;  // 0x6005
constexpr VARTYPE kStartsType = VT_BYREF | VT_ARRAY | VT_I4;  // 0x6003

std::string textOf(const Variant* v) {
    // A missing argument or one that is not a string gives empty text: an error for the script,
    // but simply no diversion for the divert file.
    if (v == nullptr || v->vt() != VT_BSTR) return {};
    return ToProgramText(v->text());
}

// The bounds of a one-dimensional array (either array: more dimensions are bad starts).
void vectorBounds(SafeArray* a, std::int32_t* lo, std::int32_t* hi) {
    if (SafeArrayGetDim(a) != 1) throw OLE_BAD_STARTS;
    if (SafeArrayGetLBound(a, 1, lo) != ARRAY_OK || SafeArrayGetUBound(a, 1, hi) != ARRAY_OK)
        throw OLE_BAD_BOUNDS;
}

// The two arrays' locks, released on every path out of the call.
struct ArrayLocks {
    // Each pointer is set only after its lock has succeeded, so a failure in between releases just
    // what was locked.
    SafeArray* values = nullptr;
    SafeArray* starts = nullptr;
    ~ArrayLocks() {
        if (values != nullptr) SafeArrayUnaccessData(values);
        if (starts != nullptr) SafeArrayUnaccessData(starts);
    }
};

// Also works when nothing was allocated, as free accepts null. Clearing g_pScriptBuffer matters
// for the next call, which takes a non-null buffer as a script still running.
void freeScriptBuffer() {
    std::free(g_pScriptBuffer);
    g_pScriptBuffer = nullptr;
    g_pScriptReadPos = nullptr;
}

}  // namespace

long CKESMOApp::RunScriptCore(Variant* script, Variant* divertFile, Variant* pointerCount,
                              Variant* values, Variant* starts) {
    // Refused before any member is touched, so a call made while a script runs leaves that
    // script's pointer table alone.
    if (IsEngineIdle() == 0 || g_pScriptBuffer != nullptr) return OLE_BUSY;
    SetEngineBusy(0);

    m_nPointerCount = 0;
    m_pPointerTable = nullptr;
    m_pointerTableBlock.reset();
    m_pointerRoom.reset();

    long status = OLE_OK;
    {
        // Declared outside the try, so the arrays stay locked for the whole command run and are
        // released at the end of this block, also after a caught error.
        ArrayLocks locks;
        try {
            const std::string text = textOf(script);
            if (text.empty()) throw OLE_NO_SCRIPT;
            const std::string divert = textOf(divertFile);

            std::int32_t count = 0;
            if (pointerCount == nullptr || !pointerCount->ToInt32(&count)) throw OLE_EXCEPTION;
            if (count < 0) throw OLE_NEGATIVE_COUNT;
            m_nPointerCount = count;

            // With a count of zero, values and starts are not looked at and may be null.
            if (m_nPointerCount > 0) {
                if (values == nullptr || values->vt() != kValuesType) throw OLE_BAD_VALUES;
                if (starts == nullptr || starts->vt() != kStartsType) throw OLE_BAD_STARTS;

                SafeArray* va = values->array();
                std::int32_t lv = 0, uv = 0;
                vectorBounds(va, &lv, &uv);
                void* valueData = nullptr;
                if (SafeArrayAccessData(va, &valueData) != ARRAY_OK) throw OLE_VALUES_NOT_LOCKED;
                locks.values = va;

                SafeArray* sa = starts->array();
                std::int32_t ls = 0, us = 0;
                vectorBounds(sa, &ls, &us);
                // Computed in 64 bits, since extreme bounds would overflow 32. Surplus starts are
                // allowed and ignored.
                if (static_cast<std::int64_t>(us) - ls + 1 < m_nPointerCount) throw OLE_BAD_BOUNDS;
                // Pointer numbers count from the lower bound of starts: with bounds 1 to 3,
                // pointer 2 uses table entry 1; with 0 to 2, it uses entry 2.
                m_nPointerBase = ls;
                void* startData = nullptr;
                if (SafeArrayAccessData(sa, &startData) != ARRAY_OK) throw OLE_BAD_STARTS;
                locks.starts = sa;

                const auto n = static_cast<std::size_t>(m_nPointerCount);
                // The nothrow form gives null, which becomes OLE_NO_MEMORY; a bad_alloc would pass
                // the handler below, which catches only OLE_ERROR.
                m_pointerTableBlock.reset(new (std::nothrow) double*[n]);
                m_pointerRoom.reset(new (std::nothrow) std::int64_t[n]);
                if (!m_pointerTableBlock || !m_pointerRoom) throw OLE_NO_MEMORY;
                m_pPointerTable = m_pointerTableBlock.get();

                // A start outside the caller's array gives a pointer without data; the room
                // keeps every transfer inside the array.
                const std::int64_t valueCount = static_cast<std::int64_t>(uv) - lv + 1;
                const auto* startValues = static_cast<const std::int32_t*>(startData);
                auto* valueBase = static_cast<double*>(valueData);
                for (std::size_t i = 0; i < n; ++i) {
                    // Starts are indices in the numbering of values itself. With bounds 1 to 10,
                    // start 4 gives offset 3 and room 7, while start 11 gives offset 10 and so a
                    // null pointer with room 0.
                    const std::int64_t offset = static_cast<std::int64_t>(startValues[i]) - lv;
                    if (offset >= 0 && offset < valueCount) {
                        m_pPointerTable[i] = valueBase + offset;
                        m_pointerRoom[i] = valueCount - offset;
                    } else {
                        m_pPointerTable[i] = nullptr;
                        m_pointerRoom[i] = 0;
                    }
                }
            }

            // Allocated before DOMEMTAKE, so running out of memory here leaves no source to take
            // back.
            g_pScriptBuffer = static_cast<char*>(std::malloc(text.size() + 1));
            if (g_pScriptBuffer == nullptr) throw OLE_NO_MEMORY;

            std::int32_t takeStatus = 0;
            DOMEMTAKE(g_pState, &takeStatus);
            if (takeStatus != 0) throw OLE_TAKE_STACK_FULL;

            std::memcpy(g_pScriptBuffer, text.c_str(), text.size() + 1);
            g_pScriptReadPos = g_pScriptBuffer;

            if (!divert.empty()) {
                std::int32_t divertStatus = 0;
                DVRTOUT(g_pState, divert.c_str(), &divertStatus);
                if (divertStatus != 0) {
                    // The handler below does not know that the take succeeded, so it is undone
                    // here before the throw.
                    UNDOMEMTAKE(g_pState);
                    throw OLE_DIVERT_FAILED;
                }
            }

            std::int64_t environment = 0;
            // The script runs inside this call, and its transfers reach GetPointerValues and
            // PutPointerValues while the table and the locks are in place.
            COMMND(g_pPool, g_pState, &environment);
            // After a QUIT inside the script the source is still on the stack; after the
            // whole text was read the text view popped it and this does nothing.
            UNDOMEMTAKE(g_pState);
            if (!divert.empty()) RVRTOUT(g_pState);
            status = OLE_OK;
        } catch (OLE_ERROR e) {
            status = e;
        }
    }

    // Success and caught errors both come through here. With the table gone, a later
    // GetPointerValues gives zeros and PutPointerValues does nothing, so neither reaches the
    // unlocked arrays.
    freeScriptBuffer();
    m_nPointerCount = 0;
    m_pPointerTable = nullptr;
    m_pointerTableBlock.reset();
    m_pointerRoom.reset();
    SetEngineBusy(1);
    return status;
}

void CKESMOApp::GetPointerValues(int pointerNumber, int count, double* destination) {
    if (count <= 0 || destination == nullptr) return;
    const std::int64_t i = static_cast<std::int64_t>(pointerNumber) - m_nPointerBase;
    std::int64_t moved = 0;
    if (m_pPointerTable != nullptr && i >= 0 && i < m_nPointerCount &&
        m_pPointerTable[i] != nullptr) {
        // Copies no further than the end of the caller's array and fills the rest with zeros: a
        // count of 10 with room 7 moves 7 values and adds 3 zeros. An unknown pointer number gives
        // zeros only.
        moved = std::min<std::int64_t>(count, m_pointerRoom[i]);
        std::memcpy(destination, m_pPointerTable[i], static_cast<std::size_t>(moved) * 8);
    }
    std::fill(destination + moved, destination + count, 0.0);
}

void CKESMOApp::PutPointerValues(int pointerNumber, int count, const double* source) {
    if (count <= 0 || source == nullptr) return;
    const std::int64_t i = static_cast<std::int64_t>(pointerNumber) - m_nPointerBase;
    if (m_pPointerTable == nullptr || i < 0 || i >= m_nPointerCount ||
        m_pPointerTable[i] == nullptr)
        return;
    // Values beyond the room are dropped, so the caller's array is not written past its end.
    const std::int64_t moved = std::min<std::int64_t>(count, m_pointerRoom[i]);
    std::memcpy(m_pPointerTable[i], source, static_cast<std::size_t>(moved) * 8);
}
