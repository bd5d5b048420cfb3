// Compiles GoogleTest's and GoogleMock's headers into the precompiled header the suites reuse
// (cmake/KestruneTest.cmake); it holds no code of its own.
