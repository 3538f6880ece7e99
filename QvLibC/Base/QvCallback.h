// QvCallback.h: CCallback, a call to a member function of an object that the
// caller keeps alive.
//
// Holds the object's address and a small function that knows the object's
// type, so the handler is an ordinary member function with the object as
// `this`: nothing is allocated, nothing is cast back by hand, and a handler
// bound to one type cannot be called with an object of another. A test binds
// a lambda that captures its locals the same way (To).
//
// The object must outlive every call; an empty callback (the default) does
// nothing when called and returns a value-initialised result.
#pragma once

#include <memory>
#include <type_traits>
#include <utility>

template <typename Signature>
class CCallback;

template <typename Result, typename... Args>
class CCallback<Result(Args...)> {
public:
    CCallback() = default;

    // `kMember` of `object`, e.g. CCallback<void(int32_t)>::Bind<&CMainWindow::OnSaveFailed>(*this).
    template <auto kMember, typename Object>
    static CCallback Bind(Object& object)
    {
        static_assert(std::is_invocable_r_v<Result, decltype(kMember), Object&, Args...>,
                      "the member cannot take these arguments");
        return CCallback(Address(object), [](void* bound, Args... args) -> Result {
            return (static_cast<Object*>(bound)->*kMember)(std::forward<Args>(args)...);
        });
    }

    // The call operator of `callable` (a lambda, a function object).
    template <typename Callable>
    static CCallback To(Callable& callable)
    {
        static_assert(std::is_invocable_r_v<Result, Callable&, Args...>, "the callable cannot take these arguments");
        return CCallback(Address(callable), [](void* bound, Args... args) -> Result {
            return (*static_cast<Callable*>(bound))(std::forward<Args>(args)...);
        });
    }

    explicit operator bool() const { return m_call != nullptr; }

    // Equal when bound to the same object through the same member or callable
    // type (so a listener list can remove what it was given).
    bool operator==(const CCallback& other) const = default;

    Result operator()(Args... args) const
    {
        if (m_call == nullptr) return Result();
        return m_call(m_object, std::forward<Args>(args)...);
    }

private:
    using Thunk = Result (*)(void* bound, Args... args);

    // The thunk casts back to the type the address was taken of, const
    // included.
    template <typename Object>
    static void* Address(Object& object)
    {
        return const_cast<void*>(static_cast<const void*>(std::addressof(object)));
    }

    CCallback(void* object, Thunk call)
        : m_object(object)
        , m_call(call)
    {
    }

    void* m_object = nullptr;
    Thunk m_call = nullptr;
};
