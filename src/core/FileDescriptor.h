#pragma once

// An open POSIX file descriptor that closes on every path, keeping the errno of the failure
// being reported.

namespace orvelo {

class FileDescriptor {
public:
    explicit FileDescriptor(int descriptor) : descriptor_(descriptor) {}
    ~FileDescriptor();
    FileDescriptor(const FileDescriptor&) = delete;
    FileDescriptor& operator=(const FileDescriptor&) = delete;

    int get() const { return descriptor_; }
    bool isOpen() const { return descriptor_ >= 0; }
    // Some file systems report a failed write only when the file is closed.
    bool close();

private:
    int descriptor_;
};

}  // namespace orvelo
