// The exported entry points of the plug-in.
namespace zdl {}
