// Type-erased callables with composition. A Function<R(A...)> holds a
// function object, a function pointer or a member pointer (a pointer to a
// data member becomes a call that returns a reference to that member of its
// argument); f * g is the composition f(g(...)). Copies clone the held
// callable. Calling an unset Function (or one made from a null pointer) is an
// assertion failure "isSet()"; a composition checks its inner function first.
#pragma once

#include "libbase/SharedPtr.h"
#include "libdebug/Assert.h"

#include <type_traits>
#include <utility>

namespace tamrix {
namespace base {

template <class Signature>
class Function;

namespace impl {

template <class Signature>
class FunctionImpl;

template <class R, class... A>
class FunctionImpl<R(A...)> {
public:
    virtual R call(A... arguments) = 0;
    virtual SharedPtr<FunctionImpl> clone() const = 0;
    virtual ~FunctionImpl() {}
};

// The object a member pointer applies to: the argument itself, or what it
// points to.
template <class C, class O>
decltype(auto) memberTarget(O&& object)
{
    if constexpr (std::is_base_of<C, std::decay_t<O>>::value)
        return std::forward<O>(object);
    else
        return *std::forward<O>(object);
}

template <class M, class C, class O, class... A>
decltype(auto) invokeMember(M C::*member, O&& object, A&&... arguments)
{
    return (memberTarget<C>(std::forward<O>(object)).*member)(std::forward<A>(arguments)...);
}

template <class F, class... A>
decltype(auto) invoke(F& function, A&&... arguments)
{
    if constexpr (std::is_member_function_pointer<F>::value)
        return invokeMember(function, std::forward<A>(arguments)...);
    else
        return function(std::forward<A>(arguments)...);
}

template <class Signature, class F>
class Functor;

template <class R, class... A, class F>
class Functor<R(A...), F> : public FunctionImpl<R(A...)> {
public:
    explicit Functor(F function) : m_function(std::move(function)) {}

    R call(A... arguments) override
    {
        if constexpr (std::is_void<R>::value)
            impl::invoke(m_function, std::forward<A>(arguments)...);
        else
            return impl::invoke(m_function, std::forward<A>(arguments)...);
    }

    SharedPtr<FunctionImpl<R(A...)>> clone() const override
    {
        return SharedPtr<FunctionImpl<R(A...)>>(new Functor(*this));
    }

private:
    F m_function;
};

template <class Signature, class M>
class MemberVariable;

template <class R, class A, class M>
class MemberVariable<R(A), M> : public FunctionImpl<R(A)> {
public:
    explicit MemberVariable(M member) : m_member(member) {}

    R call(A argument) override { return access(m_member, std::forward<A>(argument)); }

    SharedPtr<FunctionImpl<R(A)>> clone() const override
    {
        return SharedPtr<FunctionImpl<R(A)>>(new MemberVariable(*this));
    }

private:
    template <class T, class C>
    static R access(T C::*member, A argument)
    {
        return memberTarget<C>(std::forward<A>(argument)).*member;
    }

    M m_member;
};

template <class Outer, class Inner>
class Compose;

// Member function signatures and plain signatures of call operators.
template <class M>
struct CallSignature;
template <class R, class C, class... A>
struct CallSignature<R (C::*)(A...)> {
    using type = R(A...);
};
template <class R, class C, class... A>
struct CallSignature<R (C::*)(A...) const> {
    using type = R(A...);
};
template <class R, class C, class... A>
struct CallSignature<R (C::*)(A...) noexcept> {
    using type = R(A...);
};
template <class R, class C, class... A>
struct CallSignature<R (C::*)(A...) const noexcept> {
    using type = R(A...);
};

} // namespace impl

template <class R, class... A>
class Function<R(A...)> {
public:
    using result_type = R;
    using Impl = impl::FunctionImpl<R(A...)>;

    Function() = default;

    template <class F,
              class = std::enable_if_t<!std::is_same<std::decay_t<F>, Function>::value &&
                                       std::is_invocable_r<R, std::decay_t<F>&, A...>::value>>
    Function(F function) : m_impl(wrap(std::move(function)))
    {
    }

    // Takes a ready implementation (compositions are built this way).
    explicit Function(SharedPtr<Impl> implementation) : m_impl(std::move(implementation)) {}

    Function(const Function& other) : m_impl(other.m_impl.empty() ? SharedPtr<Impl>() : other.m_impl->clone())
    {
    }
    Function(Function&& other) noexcept = default;

    Function& operator=(const Function& other)
    {
        Function copy(other);
        m_impl.swap(copy.m_impl);
        return *this;
    }
    Function& operator=(Function&& other) noexcept
    {
        Function moved(std::move(other));
        m_impl.swap(moved.m_impl);
        return *this;
    }

    bool isSet() const { return !m_impl.empty(); }

    R operator()(A... arguments) const
    {
        TAMRIX_ASSERT(isSet());
        return m_impl->call(std::forward<A>(arguments)...);
    }

private:
    template <class F>
    static SharedPtr<Impl> wrap(F function)
    {
        if constexpr (std::is_pointer<F>::value || std::is_member_pointer<F>::value) {
            if (function == nullptr)
                return SharedPtr<Impl>();
        }
        if constexpr (std::is_member_object_pointer<F>::value)
            return SharedPtr<Impl>(new impl::MemberVariable<R(A...), F>(function));
        else
            return SharedPtr<Impl>(new impl::Functor<R(A...), F>(std::move(function)));
    }

    SharedPtr<Impl> m_impl;
};

namespace impl {

template <class R, class B, class B2, class... A>
class Compose<R(B), B2(A...)> : public FunctionImpl<R(A...)> {
public:
    Compose(const Function<R(B)>& outer, const Function<B2(A...)>& inner) : m_outer(outer), m_inner(inner) {}

    R call(A... arguments) override { return m_outer(m_inner(std::forward<A>(arguments)...)); }

    SharedPtr<FunctionImpl<R(A...)>> clone() const override
    {
        return SharedPtr<FunctionImpl<R(A...)>>(new Compose(*this));
    }

private:
    Function<R(B)> m_outer;
    Function<B2(A...)> m_inner;
};

} // namespace impl

// outer * inner: calls inner with the arguments, then outer with its result.
template <class R, class B, class B2, class... A>
Function<R(A...)> operator*(const Function<R(B)>& outer, const Function<B2(A...)>& inner)
{
    return Function<R(A...)>(
        SharedPtr<impl::FunctionImpl<R(A...)>>(new impl::Compose<R(B), B2(A...)>(outer, inner)));
}

// make_function<Signature>(callable) for any callable; without a signature
// for function pointers, member pointers and objects with one call operator.
// A data member pointer gives a const accessor.
template <class Signature, class F>
Function<Signature> make_function(F function)
{
    return Function<Signature>(std::move(function));
}

template <class R, class... A>
Function<R(A...)> make_function(R (*function)(A...))
{
    return Function<R(A...)>(function);
}

template <class M, class C, class = std::enable_if_t<!std::is_function<M>::value>>
Function<const M&(const C&)> make_function(M C::*member)
{
    return Function<const M&(const C&)>(member);
}

template <class R, class C, class... A>
Function<R(C&, A...)> make_function(R (C::*function)(A...))
{
    return Function<R(C&, A...)>(function);
}

template <class R, class C, class... A>
Function<R(const C&, A...)> make_function(R (C::*function)(A...) const)
{
    return Function<R(const C&, A...)>(function);
}

template <class F>
Function<typename impl::CallSignature<decltype(&F::operator())>::type> make_function(F function)
{
    return Function<typename impl::CallSignature<decltype(&F::operator())>::type>(std::move(function));
}

} // namespace base
} // namespace tamrix
