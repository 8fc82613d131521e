#pragma once

#include <mutex>
#include <vector>

namespace vcl {

class TDataModule;
class TForm;

/// The forms and the data modules that exist in the process, the oldest first. Any thread may make and free
/// its own; who looks into another thread's must see to it that they stay.
class TScreen {
 public:
  std::vector<TForm*> GetForms() const { return FForms.Copy(); }
  std::vector<TDataModule*> GetDataModules() const { return FDataModules.Copy(); }

 private:
  friend class TForm;
  friend class TDataModule;

  template <class T>
  class TList {
   public:
    void Add(T* item) {
      const std::lock_guard lock(FMutex);
      FItems.push_back(item);
    }
    void Remove(T* item) {
      const std::lock_guard lock(FMutex);
      std::erase(FItems, item);
    }
    std::vector<T*> Copy() const {
      const std::lock_guard lock(FMutex);
      return FItems;
    }

   private:
    mutable std::mutex FMutex;
    std::vector<T*> FItems;
  };

  TList<TForm> FForms;
  TList<TDataModule> FDataModules;
};

TScreen& Screen();

}  // namespace vcl
