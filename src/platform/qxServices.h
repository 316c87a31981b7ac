#pragma once

// How a lower library reaches code of a library above it: the lower library declares
// an abstract interface, the higher one implements it, and the program hands each
// implementation over once at start-up (RegisterProgramClasses in the shell lists
// them all). Until one is installed, Get() answers null and the caller says that the
// function is not available.
//
// Tests put a fake in place with TServiceOverride, which puts the previous one back
// however the test ends, so that a failing test leaves no fake behind that points into
// its finished stack.
template <class I>
class TService {
public:
    // The installed implementation (not owned), or null.
    static I* Get() { return Slot(); }
    // Installs an implementation (null removes it); returns the one it replaces.
    static I* Set(I* implementation) {
        I* previous = Slot();
        Slot() = implementation;
        return previous;
    }

private:
    static I*& Slot() {
        static I* slot = nullptr;
        return slot;
    }
};

template <class I>
class TServiceOverride {
public:
    explicit TServiceOverride(I* implementation) : FPrevious(TService<I>::Set(implementation)) {}
    ~TServiceOverride() { TService<I>::Set(FPrevious); }
    TServiceOverride(const TServiceOverride&) = delete;
    TServiceOverride& operator=(const TServiceOverride&) = delete;

private:
    I* FPrevious;
};
