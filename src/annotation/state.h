#pragma once
// Interaction states of annotation nodes.
//
// A state is a small value that selecting advances and deselecting resets; the
// value decides which handles a drawable draws (0 none, 1 squares, 2 circles).
// The rule of advance depends on the class:
//   State     never changes (0)
//   StateNR   0 <-> 2
//   StateNS   0 <-> 1
//   StateNSR  0 -> 1 -> 2 -> 0
//   StateS    always 1

#include <string>

namespace annotation {

class Node;

class State {
public:
    State();
    State(const State&) = default;
    State& operator=(const State&) = default;
    virtual ~State();

    // A new object of the same class with the same value, previous value and name.
    virtual State* Clone() const;
    virtual void Advance();
    virtual void Reset();

    int GetValue() const { return value_; }
    int GetPrevious() const { return previous_; }
    std::string GetName() const { return name_; }
    void SetName(const std::string& name) { name_ = name; }

    // The value differs from the value before the last advance or reset.
    bool HasChanged() const { return value_ != previous_; }
    // Remember the value, advance (reset), and answer whether it changed.
    bool AdvanceAndReport();
    bool ResetAndReport();

protected:
    State(int value, const char* name);

    int value_ = 0;
    int previous_ = 0;
    std::string name_;
};

class StateNR : public State {
public:
    StateNR();
    State* Clone() const override;
    void Advance() override;  // 0 becomes 2, anything else 0
    void Reset() override;    // 0
};

class StateNS : public State {
public:
    StateNS();
    State* Clone() const override;
    void Advance() override;  // 0 becomes 1, anything else 0
    void Reset() override;    // 0
};

class StateNSR : public State {
public:
    StateNSR();
    State* Clone() const override;
    void Advance() override;  // 0 -> 1 -> 2 -> 0; other values stay
    void Reset() override;    // 0
};

class StateS : public State {
public:
    StateS();  // value 1
    State* Clone() const override;
    // Advance and Reset keep the value 1.
};

// Comparison objects for searches over nodes.
struct StateValueIs {
    int value;
    explicit StateValueIs(int v) : value(v) {}
    bool operator()(const Node& node) const;
};

struct StateValueIsNot {
    int value;
    explicit StateValueIsNot(int v) : value(v) {}
    bool operator()(const Node& node) const;
};

struct SelectableIs {
    bool selectable;
    explicit SelectableIs(bool s) : selectable(s) {}
    bool operator()(const Node& node) const;
};

}  // namespace annotation
