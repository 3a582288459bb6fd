quillet_add_test(sidebar SOURCES model_test.cpp controller_test.cpp searches_test.cpp dragdrop_test.cpp LIBS quillet_sidebar)
