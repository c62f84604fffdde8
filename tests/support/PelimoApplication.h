#pragma once

// The application object a test makes for itself, started under the program's own name "pelimo"
// (the name the application's folders and its instance's socket are derived from). For programs
// whose tests each start the application afresh; the others share tests/support/QtTestApplication.

#include <QApplication>

namespace pelimo::testing {

class PelimoApplication : public QApplication {
public:
    PelimoApplication()
        : QApplication(argc_, argv_)
    {
    }

private:
    // The arguments outlive every application made on them; there is nothing in them to take out.
    static inline int argc_ = 1;
    static inline char name_[] = "pelimo";
    static inline char* argv_[] = {name_, nullptr};
};

} // namespace pelimo::testing
