#include "app/assembly/AppAssembly.h"
#include "app/shell/Application.h"

#include <sys/stat.h>

int main(int argc, char* argv[])
{
    // Everything the application makes (settings, the inbox database and its journals, lists,
    // images, files the user saves) is its user's alone; set before anything is created.
    ::umask(S_IRWXG | S_IRWXO);
    return pelimo::runApplication(argc, argv, &pelimo::AppAssembly::attach);
}
