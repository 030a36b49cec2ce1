#pragma once

#include <optional>
#include <string>
#include <utility>

// How the analysis functions answer: a value, or the message of why there is
// none. Expected failures (a frequency out of range, a division by zero) are
// never exceptions; the caller puts the file name in front of the message.

/// The message of a failure, for `return Refusal{L"..."};` in a function
/// that returns an Outcome.
struct Refusal {
    std::wstring message;
};

/// A value, or a Refusal's message. Every function that returns one must have
/// its result looked at.
template <typename Value> class [[nodiscard]] Outcome {
public:
    Outcome(Value value) : m_value(std::move(value)) { }
    Outcome(Refusal refusal) : m_error(std::move(refusal.message)) { }

    bool ok() const { return m_value.has_value(); }
    explicit operator bool() const { return ok(); }

    /// The value; only when ok().
    const Value& value() const& { return *m_value; }
    Value& value() & { return *m_value; }
    Value&& value() && { return std::move(*m_value); }
    const Value& operator*() const& { return *m_value; }
    Value& operator*() & { return *m_value; }
    const Value* operator->() const { return &*m_value; }
    Value* operator->() { return &*m_value; }

    /// The message; empty when ok().
    const std::wstring& error() const { return m_error; }

private:
    std::optional<Value> m_value;
    std::wstring m_error;
};

/// The value of a check that passed: `return Passed{};`.
struct Passed { };
/// A check's verdict: passed, or the message of why not.
using Verdict = Outcome<Passed>;
