/*
 * Selection states of annotation nodes and the predicates that test them. The base State keeps its
 * value because its Advance and Reset do nothing, and each subclass changes value_ only in its own
 * overrides. AdvanceAndReport and ResetAndReport wrap those virtual calls so that the previous
 * value is saved first. The predicates read a node's state through GetState and treat a node
 * without one as having no value.
 */
#include "annotation/state.h"

#include "annotation/node.h"

namespace annotation {

State::State() : State(0, "State") {}

State::State(int value, const char* name) : value_(value), previous_(0), name_(name) {}

State::~State() = default;

State* State::Clone() const { return new State(*this); }

void State::Advance() {}

void State::Reset() {}

// previous_ is stored before the virtual Advance so HasChanged compares with the value just before
// this step; for a StateNS at 1, previous_ becomes 1, Advance gives 0 and the call returns true.
bool State::AdvanceAndReport() {
    previous_ = value_;
    Advance();
    return HasChanged();
}

bool State::ResetAndReport() {
    previous_ = value_;
    Reset();
    return HasChanged();
}

StateNR::StateNR() : State(0, "StateNR") {}
State* StateNR::Clone() const { return new StateNR(*this); }
// Any value other than 0 goes to 0, so repeated advances toggle 0, 2, 0.
void StateNR::Advance() { value_ = value_ == 0 ? 2 : 0; }
void StateNR::Reset() { value_ = 0; }

StateNS::StateNS() : State(0, "StateNS") {}
State* StateNS::Clone() const { return new StateNS(*this); }
void StateNS::Advance() { value_ = value_ == 0 ? 1 : 0; }
void StateNS::Reset() { value_ = 0; }

StateNSR::StateNSR() : State(0, "StateNSR") {}
State* StateNSR::Clone() const { return new StateNSR(*this); }
void StateNSR::Advance() {
    switch (value_) {
        case 0:
            value_ = 1;
            break;
        case 1:
            value_ = 2;
            break;
        case 2:
            value_ = 0;
            break;
        default:
            break;
    }
}
void StateNSR::Reset() { value_ = 0; }

// StateS keeps the empty base Advance and Reset, so AdvanceAndReport and ResetAndReport always
// return false for it.
StateS::StateS() : State(1, "StateS") {}
State* StateS::Clone() const { return new StateS(*this); }

bool StateValueIs::operator()(const Node& node) const {
    // A node without a state never matches here but always matches StateValueIsNot, so the two
    // predicates are exact complements.
    return node.GetState() != nullptr && node.GetState()->GetValue() == value;
}

bool StateValueIsNot::operator()(const Node& node) const {
    return node.GetState() == nullptr || node.GetState()->GetValue() != value;
}

bool SelectableIs::operator()(const Node& node) const { return node.IsSelectable() == selectable; }

}  // namespace annotation
