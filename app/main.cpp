#include "app/assembly/AppAssembly.h"
#include "app/shell/Application.h"

int main(int argc, char* argv[])
{
    return pelimo::runApplication(argc, argv, &pelimo::AppAssembly::attach);
}
