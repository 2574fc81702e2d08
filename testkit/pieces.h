// For termcount's tests and fuzz target: a stream buffer that hands out a text a few
// characters at a time, as a pipe or a terminal does, and then ends it or fails as a device
// that cannot be read.
#pragma once

#include <algorithm>
#include <cstddef>
#include <ios>
#include <streambuf>
#include <string>
#include <utility>

// How the text of a pieces buffer ends.
enum class ending {
    eof,   // the end of the input
    error, // a read error, which the buffer raises as a file buffer does
};

class pieces : public std::streambuf {
  public:
    // Hands out text piece characters at a time (piece > 0); an unbuffered one keeps no
    // characters of its own and hands them over one at a time, as a buffer in step with C
    // stdio does.
    pieces(std::string text, std::size_t piece, ending how, bool buffered = true)
        : text_(std::move(text)), piece_(piece), how_(how), buffered_(buffered) {}

  protected:
    // Returns the next character, taking the next piece when the last is used up.
    int_type underflow() override {
        if (gptr() < egptr()) return traits_type::to_int_type(*gptr());
        if (at_ == text_.size()) return finish();
        if (!buffered_) return traits_type::to_int_type(text_[at_]);
        const std::size_t n = std::min(piece_, text_.size() - at_);
        char *p = &text_[at_];
        setg(p, p, p + n);
        at_ += n;
        return traits_type::to_int_type(*p);
    }

    // Returns the next character and moves past it.
    int_type uflow() override {
        if (buffered_) return std::streambuf::uflow();
        if (at_ == text_.size()) return finish();
        return traits_type::to_int_type(text_[at_++]);
    }

  private:
    // Returns the end of the input, or throws as a file buffer does at a read error.
    int_type finish() const {
        if (how_ == ending::error) throw std::ios_base::failure("cannot read");
        return traits_type::eof();
    }

    std::string text_;
    std::size_t piece_, at_ = 0;
    ending how_;
    bool buffered_;
};
